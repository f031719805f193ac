/*
 * Strips control characters from line edits through a validator, and sets a window's existing
 * labels to plain text.
 */
#include "ui/PlainText.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace ui {

namespace {

class WithoutControlCharacters : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    qsizetype kept = 0;
    int cursor = pos;
    // Compacts the text in place and moves the cursor back for each character removed before it:
    // "a", tab, "b" with the cursor at 3 becomes "ab" with the cursor at 2.
    for (qsizetype i = 0; i < input.size(); ++i) {
      if (input[i].unicode() < 0x20) {
        if (i < pos) --cursor;
        continue;
      }
      input[kept++] = input[i];
    }
    input.truncate(kept);
    pos = cursor;
    return Acceptable;
  }
};

}  // namespace

void ShowLabelsAsPlainText(QWidget* window) {
  for (QLabel* label : window->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

void KeepSingleLine(QLineEdit* edit) { edit->setValidator(new WithoutControlCharacters(edit)); }

}  // namespace ui
