// File: nuv/platform/Clipboard.h
// TClipboard: the text clipboard as the library sees it. The library only reads text
// from it (TDataTable's ASC import); an application connects the system clipboard by
// deriving from it, while the base class keeps the text in memory.
#pragma once

#include <string>

#include "nuv/platform/export.h"

namespace nuv {

class NUV_API TClipboard {
 public:
  TClipboard() = default;
  virtual ~TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // Whether the clipboard holds text.
  virtual bool HasText() const { return FHasText; }
  // The text on the clipboard ("" when there is none).
  virtual std::string AsText() const { return FText; }
  // Puts Text on the clipboard, replacing what was there.
  virtual void SetAsText(const std::string& Text) {
    FText = Text;
    FHasText = true;
  }
  // Empties the clipboard.
  virtual void Clear() {
    FText.clear();
    FHasText = false;
  }

 private:
  std::string FText;
  bool FHasText = false;
};

}  // namespace nuv
