/*
 * Stacks the frame files into one tall image, marks it as an animation and saves it as a GIF.
 * Library images sit in owning pointers, so early returns release them, and failures share one
 * local function that removes the target and reports the text. During the save a signal handler
 * passes the percentage to the callback and turns a cancel into a stop.
 */
#include "Common/platform/GifAssembler.h"

#include <vips/vips.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tavri/Callback.h"

namespace {

struct GifAssemblerUnref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using GifAssemblerImage = std::unique_ptr<VipsImage, GifAssemblerUnref>;

// The library's last message, taken out of its buffer.
std::string gifAssemblerVipsError() {
  char* text = vips_error_buffer_copy();
  std::string message = text ? text : "";
  g_free(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// Lives on the stack of `assemble` and is used by the handler only while the save runs.
struct GifAssemblerProgress {
  tavri::Callback* callback;
  bool cancelled = false;
};

// Called while the GIF is encoded; a cancel stops the evaluation.
void gifAssemblerOnEval(VipsImage* image, VipsProgress* progress, void* data) {
  auto* state = static_cast<GifAssemblerProgress*>(data);
  // A true result from `progress` asks for a stop, just as `isCancelled` does.
  if (state->callback->progress(progress->percent) || state->callback->isCancelled()) {
    state->cancelled = true;
    vips_image_set_kill(image, TRUE);
  }
}

}  // namespace

GifAssembler::GifAssembler() {
  vips_init("tavrilab");
}

bool GifAssembler::assemble(const std::vector<std::string>& frames, const std::string& target,
                            tavri::Callback& callback) const {
  std::error_code ignored;
  // An older GIF goes first, so a cancel before the save cannot leave it looking like the new
  // result.
  std::filesystem::remove(target, ignored);
  auto fail = [&](const std::string& text) {
    std::filesystem::remove(target, ignored);
    callback.error("Failed to create GIF: " + text);
    return false;
  };
  if (callback.isCancelled()) return false;
  if (frames.empty()) return fail("no frames");

  // `pages` owns the images; `inputs` holds the same pointers in the plain array the C call wants.
  std::vector<GifAssemblerImage> pages;
  std::vector<VipsImage*> inputs;
  for (const std::string& frame : frames) {
    VipsImage* page = vips_image_new_from_file(frame.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!page) return fail(gifAssemblerVipsError());
    // Owned before the comparison, so a rejected page is released too; the first page compares
    // with itself.
    pages.emplace_back(page);
    const VipsImage* first = pages.front().get();
    if (page->Xsize != first->Xsize || page->Ysize != first->Ysize || page->Bands != first->Bands)
      return fail("the frame " + frame + " differs in size from the first");
    inputs.push_back(page);
  }

  // The pages one above the other, as the library keeps animations.
  VipsImage* joined = nullptr;
  if (vips_arrayjoin(inputs.data(), &joined, int(inputs.size()), "across", 1, nullptr) != 0)
    return fail(gifAssemblerVipsError());
  GifAssemblerImage joinedImage(joined);
  VipsImage* animation = nullptr;
  // Operation results may be shared through the library's cache, so the metadata goes on a copy.
  if (vips_copy(joined, &animation, nullptr) != 0) return fail(gifAssemblerVipsError());
  GifAssemblerImage animationImage(animation);
  // Tells the saver where to cut: three frames 100 high form an image 300 high, split every 100
  // rows.
  vips_image_set_int(animation, "page-height", pages.front()->Ysize);
  std::vector<int> delays(frames.size(), frameDelayMs);
  vips_image_set_array_int(animation, "delay", delays.data(), int(delays.size()));
  vips_image_set_int(animation, "loop", 0);

  GifAssemblerProgress progress{&callback};
  vips_image_set_progress(animation, TRUE);
  g_signal_connect(animation, "eval", G_CALLBACK(gifAssemblerOnEval), &progress);
  const int result = vips_gifsave(animation, target.c_str(), nullptr);
  // Tested before the result, because a stopped save also returns an error and would be reported
  // as a failure.
  if (progress.cancelled || callback.isCancelled()) {
    // Empties the error buffer, so the stop's message does not turn up in a later failure.
    gifAssemblerVipsError();
    std::filesystem::remove(target, ignored);
    return false;
  }
  if (result != 0) return fail(gifAssemblerVipsError());
  return true;
}
