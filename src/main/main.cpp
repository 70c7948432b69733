// The process entry: the image library around the program's start-up.
#include <QtGlobal>

#include <vips/vips.h>

#include <new>

#include "src/startUp.h"

int main(int argc, char** argv) {
  // Registered before main already; a second registration changes nothing.
  Q_INIT_RESOURCE(tavrilab);
  // Every failed allocation becomes the standard exception the start-up and the task worker catch.
  std::set_new_handler([] { throw std::bad_alloc(); });
  if (VIPS_INIT(argv[0]) != 0) return -2;
  const int result = run(argc, argv);
  vips_shutdown();
  return result;
}
