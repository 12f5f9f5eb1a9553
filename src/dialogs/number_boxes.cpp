/*
 * Collects the captions of boxes without a usable number while one Set reads them, then turns them
 * into a single status message. Read and Skip fill the list, so Report must come last.
 */
#include "dialogs/number_boxes.h"

#include <algorithm>

#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "platform/locale_numbers.h"

namespace dialogs {

BoxNumbers::BoxNumbers(std::string panel) : panel_(std::move(panel)) {}

std::optional<double> BoxNumbers::Read(const std::string& text, const std::string& caption) {
  auto v = platform::LocaleNumber(text);
  if (!v) Skip(caption);
  return v;
}

void BoxNumbers::Skip(const std::string& caption) {
  // A caption is kept once, however often its box is read.
  if (std::find(skipped_.begin(), skipped_.end(), caption) == skipped_.end()) skipped_.push_back(caption);
}

std::string BoxNumbers::Lead() const { return panel_ + ": not a number in "; }

void BoxNumbers::Report() const {
  if (skipped_.empty()) {
    if (frmKeysight::lblScreen.Caption().rfind(Lead(), 0) == 0) instrument::ShowStatus("");
    return;
  }
  std::string text = Lead();
  for (size_t i = 0; i < skipped_.size(); ++i) text += (i ? ", " : "") + skipped_[i];
  instrument::ShowStatus(text);
}

}  // namespace dialogs
