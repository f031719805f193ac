/*
 * Stands in for the program's dialogs during a test: calls arrive through the installed seam, are
 * recorded in one list in order, and those needing an answer take it from queues the test filled
 * beforehand. Answers leave a queue first in, first out. Recording comes before the queue is
 * looked at, so a dialog that stops the test for want of an answer is still on record.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>
#include <stdexcept>

namespace testing_support {

namespace {
// An unscripted dialog ends the running handler at once instead of waiting for a click.
[[noreturn]] void Unscripted(const std::string& what) {
  // The failure is reported before the throw, so the test fails even if a handler on the way
  // catches the exception.
  ADD_FAILURE() << "unscripted dialog: " << what;
  throw std::logic_error("unscripted dialog: " + what);
}
}  // namespace

// Keep one instance alive at a time: the seam installed before is not remembered, and the
// destructor does not bring it back.
ScriptedDialogs::ScriptedDialogs() { ui::SetDialogs(this); }

void ScriptedDialogs::Record(ShownDialog::Kind kind, const QString& text, const QString& fileName) {
  // Visibility is taken at this moment because the window may be hidden or gone when the test
  // looks. windowHandle() can be null, hence the check before isExposed().
  QWidget* parent = ui::DialogParent();
  const bool onScreen = parent && parent->isVisible() && parent->windowHandle() &&
                        parent->windowHandle()->isExposed();
  shown_.push_back({kind, text, fileName, false, parent, onScreen});
}

ScriptedDialogs::~ScriptedDialogs() { ui::SetDialogs(nullptr); }

QStringList ScriptedDialogs::Messages() const {
  QStringList out;
  for (const auto& d : shown_)
    if (d.kind == ShownDialog::Kind::Message) out << d.text;
  return out;
}

QStringList ScriptedDialogs::Errors() const {
  QStringList out;
  for (const auto& d : shown_)
    if (d.kind == ShownDialog::Kind::Error) out << d.text;
  return out;
}

QStringList ScriptedDialogs::Questions() const {
  QStringList out;
  for (const auto& d : shown_)
    if (d.kind == ShownDialog::Kind::Confirm) out << d.text;
  return out;
}

QStringList ScriptedDialogs::QuestionsDefaultingToNo() const {
  QStringList out;
  for (const auto& d : shown_)
    if (d.kind == ShownDialog::Kind::Confirm && d.defaultNo) out << d.text;
  return out;
}

std::vector<QUrl> ScriptedDialogs::OpenedUrls() const {
  std::vector<QUrl> out;
  for (const auto& d : shown_)
    if (d.kind == ShownDialog::Kind::OpenUrl) out.push_back(QUrl(d.text));
  return out;
}

// Searches from the newest entry back, passing over questions and file dialogs; empty when no
// message or error was shown.
QString ScriptedDialogs::LastMessage() const {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (it->kind == ShownDialog::Kind::Message || it->kind == ShownDialog::Kind::Error)
      return it->text;
  return {};
}

void ScriptedDialogs::ShowMessage(const QString& text) { Record(ShownDialog::Kind::Message, text); }

void ScriptedDialogs::ShowError(const QString& text) {
  Record(ShownDialog::Kind::Error, text);
  if (!allowErrors_) ADD_FAILURE() << "error shown: " << text.toStdString();
}

bool ScriptedDialogs::Confirm(const QString& text, ui::DefaultAnswer defaultAnswer) {
  Record(ShownDialog::Kind::Confirm, text);
  // Set before the queue check, so the entry is complete even if Unscripted throws.
  shown_.back().defaultNo = defaultAnswer == ui::DefaultAnswer::No;
  if (confirms_.empty()) Unscripted("question " + text.toStdString());
  const bool yes = confirms_.front();
  confirms_.pop_front();
  return yes;
}

// An empty queue is a script error, while a queued nullopt is a cancelled dialog. Open and save
// dialogs share this queue, so answers must be scripted in the order the dialogs appear.
std::optional<QString> ScriptedDialogs::NextFile(const char* what, const QString& filter) {
  if (files_.empty()) Unscripted(std::string(what) + " " + filter.toStdString());
  auto next = files_.front();
  files_.pop_front();
  return next;
}

std::optional<QString> ScriptedDialogs::OpenFile(const ui::FileRequest& request) {
  Record(ShownDialog::Kind::OpenFile, request.filter, request.fileName);
  return NextFile("open dialog", request.filter);
}

// Recorded as the same kind as a single-file dialog but answered from its own queue, so ChooseFile
// does not serve it.
std::optional<QStringList> ScriptedDialogs::OpenFiles(const ui::FileRequest& request) {
  Record(ShownDialog::Kind::OpenFile, request.filter, request.fileName);
  if (fileLists_.empty()) Unscripted("open dialog of several files " + request.filter.toStdString());
  auto next = fileLists_.front();
  fileLists_.pop_front();
  return next;
}

std::optional<QString> ScriptedDialogs::SaveFile(const ui::FileRequest& request) {
  Record(ShownDialog::Kind::SaveFile, request.filter, request.fileName);
  return NextFile("save dialog", request.filter);
}

bool ScriptedDialogs::PrinterSetup(QPrinter&) {
  Record(ShownDialog::Kind::PrinterSetup, {});
  if (printers_.empty()) Unscripted("printer set-up");
  const bool accept = printers_.front();
  printers_.pop_front();
  return accept;
}

// A scripted failure lasts for one call, and the address is recorded even then.
bool ScriptedDialogs::OpenUrl(const QUrl& url) {
  Record(ShownDialog::Kind::OpenUrl, url.toString());
  const bool opened = !failOpenUrl_;
  failOpenUrl_ = false;
  return opened;
}

}  // namespace testing_support
