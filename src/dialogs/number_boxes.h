#pragma once
// The numbers of a panel's boxes as one Set reads them: a box that holds no
// number is skipped and named in the status line, and a Set without such a
// box clears the panel's earlier message.
#include <optional>
#include <string>
#include <vector>

namespace dialogs {

class BoxNumbers {
 public:
  // panel: the name that starts the panel's message ("WGEN", "MATH", "FFT").
  explicit BoxNumbers(std::string panel);
  // The number the box's text holds in the user's locale, or nothing; then
  // the box's caption is noted for Report.
  std::optional<double> Read(const std::string& text, const std::string& caption);
  // Notes a box whose text cannot be used.
  void Skip(const std::string& caption);
  bool AnySkipped() const { return !skipped_.empty(); }
  // Names the skipped boxes in the status line ("WGEN: not a number in
  // VOLTage, PERiod"); without any, takes back an earlier message of the
  // same panel that still shows (and leaves any other status text).
  void Report() const;

 private:
  std::string Lead() const;
  std::string panel_;
  std::vector<std::string> skipped_;
};

}  // namespace dialogs
