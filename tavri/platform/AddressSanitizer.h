#pragma once

namespace tavri::platform {

/// True in a build with AddressSanitizer, whose shadow memory makes address-space limits meaningless.
bool isAddressSanitizerActive();

}  // namespace tavri::platform
