#pragma once

class QLineEdit;
class QWidget;

// What the windows' text controls show and take: texts from files and from the user are data,
// never markup or control characters.
namespace ui {

// Every label of the window shows its text as it is: a name such as "<b>" is never read as
// markup (labels otherwise guess, and would render it).
void ShowLabelsAsPlainText(QWidget* window);

// The box holds one line: characters U+0000 to U+001F (a pasted line break, a tab) are taken
// out as the text arrives, typed or pasted.
void KeepSingleLine(QLineEdit* edit);

}  // namespace ui
