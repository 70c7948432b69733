/* A stand-in for the outside raw reader library, for the tests only (never installed).
 *
 * It exports "CreateReader" and "DeleteReader"; the reader object leads to an explicit table
 * of 36 function pointers, each taking the object first, filled at the positions the adapter
 * uses. Records are laid out at the byte offsets of the library's interface, written out here
 * independently of the adapter so that a layout fault shows.
 *
 * The data set (directory, name) is the text file <directory>/<name>.oxra:
 *   <number of spots>
 *   <spot name> <number of points> <mass> <intensity> ...     (one line per spot)
 * Processed spectra have twice the intensities.
 *
 * Environment:
 *   OXRA_DOUBLE_LOG      file to which every call is appended as a line (load, create, ...)
 *   OXRA_DOUBLE_VERSION  the version reported (1026 unless set)
 *   OXRA_DOUBLE_FAIL     create | initialise | open | read | spots: that call answers false
 */
#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* One pointer type for table entries with different signatures. C lets a function pointer be
   converted to another type and back, but the caller must restore the real signature before
   calling. */
typedef void (*OxraDoubleFunction)(void);

/* The one-byte flag is followed by three bytes of padding, which puts mode at 4. The double ends
   at 16, where the last flag lies. The assertions below stop the build if a compiler lays it out
   otherwise. */
struct OxraDoubleOptions {
  uint8_t useProcessed;
  int32_t mode;
  double libraryFactor;
  uint8_t libraryFlag;
};
_Static_assert(offsetof(struct OxraDoubleOptions, mode) == 4, "options layout");
_Static_assert(offsetof(struct OxraDoubleOptions, libraryFactor) == 8, "options layout");
_Static_assert(offsetof(struct OxraDoubleOptions, libraryFlag) == 16, "options layout");

struct OxraDoubleInfo {
  double low;
  double high;
  int32_t points;
};
_Static_assert(offsetof(struct OxraDoubleInfo, points) == 16, "info layout");

/* points ends at 20 and a double needs an offset divisible by 8, so four bytes of padding put one
   at 24. */
struct OxraDoubleSetup {
  double low;
  double high;
  int32_t points;
  double one;
  double zero;
};
_Static_assert(offsetof(struct OxraDoubleSetup, points) == 16, "setup layout");
_Static_assert(offsetof(struct OxraDoubleSetup, one) == 24, "setup layout");
_Static_assert(offsetof(struct OxraDoubleSetup, zero) == 32, "setup layout");

struct OxraDoubleSpectrum {
  /* Room for 127 characters and the closing zero, which is the limit the "%127s" in oxraDoubleOpen
     keeps to. */
  char name[128];
  int32_t count;
  double* masses;
  double* intensities;
};

struct OxraDoubleReader {
  const OxraDoubleFunction* table; /* first: the object leads to its table */
  char failure[32];
  int32_t version;
  /* Owned by the reader and released in oxraDoubleClose, as are the two arrays inside each entry. */
  struct OxraDoubleSpectrum* spectra;
  /* Number of entries that oxraDoubleClose has to release; during an open it also counts the spot
     being read. */
  int32_t spotCount;
  /* Set by oxraDoubleConfigure and cleared on each close, so a range has to be configured again
     after every open. */
  bool configured;
  /* Unlike configured, this outlives a close: options set before an open apply to the data set
     opened next. */
  bool processed;
  double low;
  double high;
};

static void oxraDoubleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Opens and closes the file for each line, so the line is written out before the call returns and
   the order in the file is the order of calls. Without a path, or when the file cannot be opened,
   the call goes unlogged and works as usual. */
static void oxraDoubleLog(const char* format, ...) {
  const char* path = getenv("OXRA_DOUBLE_LOG");
  if (path == NULL || path[0] == '\0') return;
  FILE* log = fopen(path, "a");
  if (log == NULL) return;
  va_list arguments;
  va_start(arguments, format);
  vfprintf(log, format, arguments);
  va_end(arguments);
  fputc('\n', log);
  fclose(log);
}

/* The dynamic loader runs this pair when the library is loaded and unloaded, so the log also shows
   whether the library was released, and whether that came after "delete". */
__attribute__((constructor)) static void oxraDoubleLoaded(void) { oxraDoubleLog("load"); }
__attribute__((destructor)) static void oxraDoubleReleased(void) { oxraDoubleLog("release"); }

/* An empty failure, as calloc leaves it, equals none of the call names, so nothing fails unless
   asked to. */
static bool oxraDoubleFails(const struct OxraDoubleReader* reader, const char* call) {
  return strcmp(reader->failure, call) == 0;
}

/* May be called repeatedly, also on a reader that never opened anything: the count is then 0 and
   free accepts a null pointer. */
static void oxraDoubleClose(struct OxraDoubleReader* reader) {
  for (int32_t i = 0; i < reader->spotCount; ++i) {
    free(reader->spectra[i].masses);
    free(reader->spectra[i].intensities);
  }
  free(reader->spectra);
  reader->spectra = NULL;
  reader->spotCount = 0;
  reader->configured = false;
}

static const struct OxraDoubleSpectrum* oxraDoubleFind(const struct OxraDoubleReader* reader, const char* name) {
  for (int32_t i = 0; i < reader->spotCount; ++i) {
    if (strcmp(reader->spectra[i].name, name) == 0) return &reader->spectra[i];
  }
  return NULL;
}

static int32_t oxraDoubleVersion(struct OxraDoubleReader* reader) {
  oxraDoubleLog("version");
  return reader->version;
}

static bool oxraDoubleInitialise(struct OxraDoubleReader* reader) {
  oxraDoubleLog("initialise");
  return !oxraDoubleFails(reader, "initialise");
}

static bool oxraDoubleSetOptions(struct OxraDoubleReader* reader, const struct OxraDoubleOptions* options, int32_t one) {
  oxraDoubleLog("options %d %d %.2f %d %d", options->useProcessed, options->mode, options->libraryFactor,
                options->libraryFlag, one);
  reader->processed = options->useProcessed != 0;
  return true;
}

static bool oxraDoubleOpen(struct OxraDoubleReader* reader, const char* directory, const char* name) {
  /* The previous data set goes first, so a failed open leaves the reader empty instead of with the
     old spectra. */
  oxraDoubleClose(reader);
  /* Two empty strings are the request to close, which has been carried out by now and succeeds
     even when "open" is set to fail. */
  if (directory[0] == '\0' && name[0] == '\0') {
    oxraDoubleLog("close");
    return true;
  }
  oxraDoubleLog("open %s|%s", directory, name);
  if (oxraDoubleFails(reader, "open")) return false;
  /* The slash, ".oxra" and the closing zero take 7 bytes; 8 leaves one to spare. */
  size_t length = strlen(directory) + strlen(name) + 8;
  char* path = malloc(length);
  snprintf(path, length, "%s/%s.oxra", directory, name);
  FILE* file = fopen(path, "r");
  free(path);
  if (file == NULL) return false;
  int32_t count = 0;
  bool good = fscanf(file, "%d", &count) == 1 && count >= 0;
  /* One entry more than needed, so that a data set of 0 spots does not ask for 0 bytes. The zeroed
     entries hold null pointers, which the cleanup can free even if a spot was never completed. */
  reader->spectra = calloc((size_t)count + 1, sizeof(struct OxraDoubleSpectrum));
  for (int32_t i = 0; good && i < count; ++i) {
    struct OxraDoubleSpectrum* spectrum = &reader->spectra[i];
    /* Raised before the spot is parsed: if its line breaks off, oxraDoubleClose still reaches the
       arrays already allocated for it. */
    reader->spotCount = i + 1;
    good = fscanf(file, "%127s %d", spectrum->name, &spectrum->count) == 2 && spectrum->count >= 0;
    if (!good) break;
    spectrum->masses = calloc((size_t)spectrum->count + 1, sizeof(double));
    spectrum->intensities = calloc((size_t)spectrum->count + 1, sizeof(double));
    for (int32_t p = 0; good && p < spectrum->count; ++p) {
      good = fscanf(file, "%lf %lf", &spectrum->masses[p], &spectrum->intensities[p]) == 2;
    }
  }
  fclose(file);
  if (!good) oxraDoubleClose(reader);
  return good;
}

static bool oxraDoubleSpectrumInfo(struct OxraDoubleReader* reader, const char* spot, const char* one, double zero,
                                   struct OxraDoubleInfo* info) {
  oxraDoubleLog("info %s %s %g", spot, one, zero);
  const struct OxraDoubleSpectrum* spectrum = oxraDoubleFind(reader, spot);
  if (spectrum == NULL) return false;
  /* First and last mass as they stand in the file; they are the lowest and highest only if the
     file lists its masses in ascending order. */
  info->low = spectrum->count > 0 ? spectrum->masses[0] : 0.0;
  info->high = spectrum->count > 0 ? spectrum->masses[spectrum->count - 1] : 0.0;
  info->points = spectrum->count;
  return true;
}

/* Only the range has an effect on later reads. The number of points and the last two values are
   just logged, where a test can see what arrived. */
static bool oxraDoubleConfigure(struct OxraDoubleReader* reader, const struct OxraDoubleSetup* setup) {
  oxraDoubleLog("configure %.17g %.17g %d %g %g", setup->low, setup->high, setup->points, setup->one, setup->zero);
  reader->low = setup->low;
  reader->high = setup->high;
  reader->configured = true;
  return true;
}

/* Writes the points inside the configured range; more than the arrays hold is a failure. */
static bool oxraDoubleRead(struct OxraDoubleReader* reader, const char* spot, const char* one, double zero,
                           int32_t flags, int32_t capacity, int32_t* count, double* masses, double* intensities) {
  /* Logs *count as the caller passed it, before the result replaces it. */
  oxraDoubleLog("read %s %s %g %d %d %d", spot, one, zero, flags, capacity, *count);
  if (oxraDoubleFails(reader, "read") || !reader->configured) return false;
  const struct OxraDoubleSpectrum* spectrum = oxraDoubleFind(reader, spot);
  if (spectrum == NULL) return false;
  int32_t written = 0;
  for (int32_t p = 0; p < spectrum->count; ++p) {
    /* Both ends of the range belong to it: with 100 to 200 configured, points at exactly 100 and
       200 are written. */
    if (spectrum->masses[p] < reader->low || spectrum->masses[p] > reader->high) continue;
    /* Checked before the write, so the arrays are never overrun. With capacity 2 and three points
       in range, two are written, the third gives false, and *count keeps the caller's value. */
    if (written == capacity) return false;
    masses[written] = spectrum->masses[p];
    intensities[written] = spectrum->intensities[p] * (reader->processed ? 2.0 : 1.0);
    ++written;
  }
  *count = written;
  return true;
}

/* count at offset 0, then from offset 8 the pointers to the names. */
static bool oxraDoubleSpotList(struct OxraDoubleReader* reader, void** list) {
  oxraDoubleLog("spots");
  if (oxraDoubleFails(reader, "spots")) return false;
  /* Zeroed, with one pointer more than there are spots, so the names end with a null pointer. With
     8-byte pointers two spots take 8 + 3 * 8 = 32 bytes. */
  unsigned char* record = calloc(1, 8 + ((size_t)reader->spotCount + 1) * sizeof(char*));
  memcpy(record, &reader->spotCount, sizeof(int32_t));
  for (int32_t i = 0; i < reader->spotCount; ++i) {
    /* The record points at the names inside the reader's spectra, not at copies, so the list must
       not be used after the next open, close or delete. */
    const char* name = reader->spectra[i].name;
    memcpy(record + 8 + (size_t)i * sizeof(char*), &name, sizeof(char*));
  }
  *list = record;
  return true;
}

/* Frees the record alone; the names still belong to the reader. */
static void oxraDoubleFreeSpotList(struct OxraDoubleReader* reader, void* list) {
  (void)reader;
  oxraDoubleLog("free");
  free(list);
}

/* Shared by all readers and filled anew with the same entries at each creation. Positions not
   assigned in CreateReader stay null, so a call through one of them crashes at once. */
static OxraDoubleFunction oxraDoubleTable[36];

__attribute__((visibility("default"))) bool CreateReader(int zero, void** object) {
  oxraDoubleLog("create %d", zero);
  const char* failure = getenv("OXRA_DOUBLE_FAIL");
  if (failure != NULL && strcmp(failure, "create") == 0) return false;
  oxraDoubleTable[0] = (OxraDoubleFunction)oxraDoubleVersion;
  oxraDoubleTable[1] = (OxraDoubleFunction)oxraDoubleInitialise;
  oxraDoubleTable[4] = (OxraDoubleFunction)oxraDoubleSetOptions;
  oxraDoubleTable[5] = (OxraDoubleFunction)oxraDoubleOpen;
  oxraDoubleTable[8] = (OxraDoubleFunction)oxraDoubleSpectrumInfo;
  oxraDoubleTable[9] = (OxraDoubleFunction)oxraDoubleConfigure;
  oxraDoubleTable[20] = (OxraDoubleFunction)oxraDoubleRead;
  oxraDoubleTable[23] = (OxraDoubleFunction)oxraDoubleSpotList;
  oxraDoubleTable[24] = (OxraDoubleFunction)oxraDoubleFreeSpotList;
  struct OxraDoubleReader* reader = calloc(1, sizeof(struct OxraDoubleReader));
  reader->table = oxraDoubleTable;
  /* Copied once, so a later change of the environment affects new readers only. Any other value
     than the known names is stored too, but matches no call. */
  if (failure != NULL) snprintf(reader->failure, sizeof(reader->failure), "%s", failure);
  const char* version = getenv("OXRA_DOUBLE_VERSION");
  reader->version = version != NULL ? atoi(version) : 1026;
  *object = reader;
  return true;
}

/* Closes the data set first, since freeing the reader alone would lose the only pointers to its
   spectra. A spot list fetched earlier has to be freed on its own. */
__attribute__((visibility("default"))) void DeleteReader(void* object) {
  oxraDoubleLog("delete");
  struct OxraDoubleReader* reader = object;
  oxraDoubleClose(reader);
  free(reader);
}
