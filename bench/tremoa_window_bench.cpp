// The program as the user meets it on a big month: the real windows offscreen, their controls
// found by name and clicked, each step timed until the program is idle again.
//   tremoa_window_bench --folder DIR --master M.csv --claims FILE... --tick CODE...
// The folder is taken as the program folder (made when missing, emptied of earlier data). The
// month is imported, read and completed, the codes are ticked on the check page (the "全項目"
// list), and then, one line each, "step seconds [more]":
//   query        対象患者抽出; more: the patients listed and the progress bar's repaints
//   memo_list    患者一覧をメモに追加; more: the memory it added (MB of resident memory)
//   memo_open    メモ表示 with the memo window closed, until the memo is laid out
//   memo_again   メモ表示 again while the window is open: how long the window is frozen;
//                more: the seconds until the memo is laid out in the background
// Every question is answered Yes and every open dialog given the next file; an unexpected
// message ends the run with a non-zero status.
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cstdio>
#include <deque>
#include <memory>

#include "app/Unit1.h"
#include "memo/Unit2.h"
#include "ui/CheckListBox.h"
#include "ui/Dialogs.h"
#include "ui/RadioGroup.h"

namespace {

class BenchDialogs : public ui::DialogSeam {
 public:
  std::deque<QString> files;
  bool failed = false;

  void ShowMessage(const QString& text) override {
    static const QStringList expected = {
        QStringLiteral(
            "初めてこのプログラムを起動します。「設定」で「m.csvの読込み」を行ってください。"
            "詳しくは説明をご覧ください。"),
        QStringLiteral("m.csv読込み完了"), QStringLiteral("レセプトデータ読込みが完了しました。")};
    if (!expected.contains(text)) Fail(text);
  }
  void ShowError(const QString& text) override { Fail(text); }
  bool Confirm(const QString&, ui::DefaultAnswer) override { return true; }
  std::optional<QString> OpenFile(const ui::FileRequest&) override {
    if (files.empty()) {
      Fail(QStringLiteral("no file left for an open dialog"));
      return std::nullopt;
    }
    QString next = files.front();
    files.pop_front();
    return next;
  }
  std::optional<QStringList> OpenFiles(const ui::FileRequest&) override {
    Fail(QStringLiteral("unexpected dialog of several files"));
    return std::nullopt;
  }
  std::optional<QString> SaveFile(const ui::FileRequest&) override {
    Fail(QStringLiteral("unexpected save dialog"));
    return std::nullopt;
  }
  bool PrinterSetup(QPrinter&) override { return false; }
  bool OpenUrl(const QUrl&) override { return true; }

 private:
  void Fail(const QString& text) {
    std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
    failed = true;
  }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Resident memory, in MB.
double ResidentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Handles what the click left to do (repaints, posted events) until nothing is pending.
void Idle() { QApplication::processEvents(QEventLoop::AllEvents); }

// Lets the event loop run until the condition holds.
void RunUntil(const std::function<bool()>& done) {
  while (!done())
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

template <class T>
T* Named(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "no control %s\n", name);
    std::exit(2);
  }
  return control;
}

void Click(QWidget* window, const char* name) { Named<QPushButton>(window, name)->click(); }

void Print(const char* step, const QElapsedTimer& timer, const QString& more = {}) {
  std::printf("%s %.3f%s%s\n", step, double(timer.nsecsElapsed()) / 1e9, more.isEmpty() ? "" : " ",
              more.toUtf8().constData());
  std::fflush(stdout);
}

bool LaidOut(QTextDocument* document) {
  const QTextBlock last = document->lastBlock();
  return last.layout() && (last.layout()->lineCount() > 0 || last.length() <= 1) &&
         (!last.previous().isValid() || last.previous().layout()->lineCount() > 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString folder;
  QString master;
  QStringList claims;
  QStringList ticks;
  QStringList* list = nullptr;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--folder") && i + 1 < args.size()) {
      folder = args[++i];
      list = nullptr;
    } else if (args[i] == QStringLiteral("--master") && i + 1 < args.size()) {
      master = args[++i];
      list = nullptr;
    } else if (args[i] == QStringLiteral("--claims")) {
      list = &claims;
    } else if (args[i] == QStringLiteral("--tick")) {
      list = &ticks;
    } else if (list && !args[i].startsWith(QStringLiteral("--"))) {
      *list << args[i];
    } else {
      folder.clear();
      break;
    }
  }
  if (folder.isEmpty() || master.isEmpty() || claims.isEmpty() || ticks.isEmpty()) {
    std::fputs(
        "usage: tremoa_window_bench --folder DIR --master M.csv --claims FILE..."
        " --tick CODE...\n",
        stderr);
    return 2;
  }
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  BenchDialogs dialogs;
  ui::SetDialogs(&dialogs);
  TForm1 form1(QDir(folder).absolutePath() + u'/');
  TForm2 form2;
  form1.Form2 = &form2;
  form1.show();
  Idle();

  // The month, as the README's steps read it.
  dialogs.files.push_back(QFileInfo(master).absoluteFilePath());
  Click(&form1, "Button2");
  for (const QString& file : claims) {
    dialogs.files.push_back(QFileInfo(file).absoluteFilePath());
    Click(&form1, "Button3");
  }
  Click(&form1, "Button5");
  Click(&form1, "Button8");
  Named<ui::RadioGroup>(&form1, "RadioGroup2")->SetItemIndex(1);
  auto* additions = Named<ui::CheckListBox>(&form1, "CheckListBox1");
  for (int i = 0; i < additions->Count(); ++i)
    if (ticks.contains(additions->Item(i).left(9))) additions->SetChecked(i, true);
  Idle();
  if (dialogs.failed) return 1;

  QElapsedTimer timer;
  PaintCounter progress;
  Named<QWidget>(&form1, "ProgressBar1")->installEventFilter(&progress);
  timer.start();
  Click(&form1, "Button9");
  Idle();
  Print("query", timer,
        QStringLiteral("patients %1 repaints %2")
            .arg(form1.Patients.RowCount() - 1)
            .arg(progress.paints));

  const double before = ResidentMb();
  timer.start();
  Click(&form1, "Button20");
  Idle();
  Print("memo_list", timer, QStringLiteral("added_mb %1").arg(ResidentMb() - before, 0, 'f', 1));

  timer.start();
  Click(&form1, "Button15");
  Idle();
  RunUntil([&] { return LaidOut(form2.RichEdit1->document()); });
  Print("memo_open", timer);

  timer.start();
  Click(&form1, "Button15");
  const double frozen = double(timer.nsecsElapsed()) / 1e9;
  Idle();
  RunUntil([&] { return LaidOut(form2.RichEdit1->document()); });
  std::printf("memo_again %.3f laid_out %.3f\n", frozen, double(timer.nsecsElapsed()) / 1e9);
  std::fflush(stdout);
  ui::SetDialogs(nullptr);
  return dialogs.failed ? 1 : 0;
}
