#include "nuv/platform/Clipboard.h"

namespace nuv {

TClipboard::~TClipboard() = default;

}  // namespace nuv
