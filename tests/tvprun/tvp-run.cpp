// tvp-run FILE.tvp [PROJECT] [--cancel-after N]: runs an import project without the GUI, the
// run's reports on standard output. Exit 0 with a project, 1 when the run gave none, 2 after
// an exception (its text on standard error). PROJECT names the project of the file to run
// (the first one otherwise); --cancel-after N cancels at the N-th question, which the import
// asks after every spectrum.

#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/LoggingCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"

namespace {

class TvpRunCallback : public tavri::LoggingCallback {
public:
  TvpRunCallback(std::ostream& out, std::int64_t cancelAfter) : LoggingCallback(out), cancelAfter_(cancelAfter) {}
  bool isCancelled() override {
    if (cancelAfter_ < 0) return false;
    if (questions_ < cancelAfter_) ++questions_;
    return questions_ >= cancelAfter_;
  }

private:
  std::int64_t cancelAfter_;
  std::int64_t questions_ = 0;
};

int tvpRun(const std::vector<std::string>& arguments) {
  std::string file;
  std::string name;
  std::int64_t cancelAfter = -1;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    if (arguments[k] == "--cancel-after") {
      if (k + 1 == arguments.size()) throw std::invalid_argument("--cancel-after needs a number");
      cancelAfter = std::stoll(arguments[++k]);
    } else if (file.empty()) {
      file = arguments[k];
    } else if (name.empty()) {
      name = arguments[k];
    } else {
      throw std::invalid_argument("Usage: tvp-run FILE.tvp [PROJECT] [--cancel-after N]");
    }
  }
  if (file.empty()) throw std::invalid_argument("Usage: tvp-run FILE.tvp [PROJECT] [--cancel-after N]");

  tavri::ms::importproject::ImportProjectFile projects;
  projects.load(file);
  const int index = name.empty() ? 0 : projects.findProject(name);
  if (index < 0 || static_cast<std::size_t>(index) >= projects.getProjects().size()) {
    throw std::runtime_error(name.empty() ? "The file holds no import project."
                                          : "The file holds no import project named \"" + name + "\".");
  }
  TvpRunCallback callback(std::cout, cancelAfter);
  tavri::ms::importproject::ImportProjectRunner runner;
  const auto storage = runner.run(projects.getProject(static_cast<std::size_t>(index)), callback);
  std::cout.flush();
  return storage ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return tvpRun(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << e.what() << std::endl;
    return 2;
  }
}
