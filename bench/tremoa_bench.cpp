// Runs the real handlers of both windows over a program folder and prints how long each phase
// takes:
//   tremoa_bench --folder DIR [--master M.csv] [--comments C.csv CK.csv] [--claims FILE...]
//                [--tick CODE...] [--query extract|summary|search|comments [--search TEXT]]
//                [--now "YYYY-MM-DD hh:mm:ss"] [--memo-detail N] [--memo-list] ...
// Every confirmation is answered Yes and every open dialog with the next given file (the comment
// files' dialog with all of them, imported before the claims are read, as the guide says). A
// message
// other than the expected ones ends the run with a non-zero exit status. After the restore,
// --tick opens the check page, lists every addition and ticks those whose code is given;
// --query runs one query and prints its time and the patient list (name, birth date and
// receipt-table row, tab-separated). --now fixes the clock of the time stamps; after the query,
// --memo-detail N picks row N of the patient list and adds the detail to the memo, and
// --memo-list adds the patient list, in the order given, all timed as one phase "memo".
#include <sys/resource.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <deque>
#include <memory>

#include "app/Unit1.h"
#include "memo/Unit2.h"
#include "store/TextHelpers.h"
#include "ui/CheckListBox.h"
#include "ui/Dialogs.h"
#include "ui/RadioGroup.h"

namespace {

struct Options {
  QString folder;
  QString master;
  QStringList comments;
  QStringList claims;
  QStringList ticks;
  QString query;
  QDateTime now;
  QList<int> memo;   // patient-list rows to add in detail, or 0 for the whole list
  QString search;
};

class BenchDialogs : public ui::DialogSeam {
 public:
  std::deque<QString> files;
  QStringList expected;
  bool failed = false;

  void ShowMessage(const QString& text) override {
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
  // Every file left, chosen together.
  std::optional<QStringList> OpenFiles(const ui::FileRequest&) override {
    if (files.empty()) {
      Fail(QStringLiteral("no file left for an open dialog"));
      return std::nullopt;
    }
    QStringList all(files.begin(), files.end());
    files.clear();
    return all;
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

bool Parse(const QStringList& args, Options& options) {
  QStringList* list = nullptr;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--folder") && i + 1 < args.size()) {
      options.folder = args[++i];
      list = nullptr;
    } else if (a == QStringLiteral("--master") && i + 1 < args.size()) {
      options.master = args[++i];
      list = nullptr;
    } else if (a == QStringLiteral("--claims")) {
      list = &options.claims;
    } else if (a == QStringLiteral("--comments")) {
      list = &options.comments;
    } else if (a == QStringLiteral("--tick")) {
      list = &options.ticks;
    } else if (a == QStringLiteral("--query") && i + 1 < args.size()) {
      options.query = args[++i];
      list = nullptr;
      if (!QStringList{QStringLiteral("extract"), QStringLiteral("summary"),
                       QStringLiteral("search"), QStringLiteral("comments")}
               .contains(options.query))
        return false;
    } else if (a == QStringLiteral("--search") && i + 1 < args.size()) {
      options.search = args[++i];
      list = nullptr;
    } else if (a == QStringLiteral("--now") && i + 1 < args.size()) {
      options.now = QDateTime::fromString(args[++i], QStringLiteral("yyyy-MM-dd hh:mm:ss"));
      if (!options.now.isValid()) return false;
      list = nullptr;
    } else if (a == QStringLiteral("--memo-detail") && i + 1 < args.size()) {
      bool ok = false;
      const int row = args[++i].toInt(&ok);
      if (!ok || row < 1) return false;
      options.memo << row;
      list = nullptr;
    } else if (a == QStringLiteral("--memo-list")) {
      options.memo << 0;
      list = nullptr;
    } else if (list && !a.startsWith(QStringLiteral("--"))) {
      *list << a;
    } else {
      return false;
    }
  }
  return !options.folder.isEmpty();
}

long PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void Print(const char* phase, const QElapsedTimer& timer) {
  std::printf("%s %.3f\n", phase, static_cast<double>(timer.nsecsElapsed()) / 1e9);
  std::fflush(stdout);
}

// Opens the check page with every addition listed and ticks the given codes as the user would.
void Tick(TForm1& form, const QStringList& codes) {
  form.Button8->click();
  form.RadioGroup2->SetItemIndex(1);
  ui::CheckListBox* list = form.CheckListBox1;
  for (int i = 0; i < list->Count(); ++i)
    if (codes.contains(list->Item(i).left(9)))
      list->model()->setData(list->model()->index(i, 0), Qt::Checked, Qt::CheckStateRole);
}

void RunQuery(TForm1& form, const Options& options) {
  QElapsedTimer timer;
  timer.start();
  if (options.query == QStringLiteral("extract")) {
    form.Button9->click();
  } else if (options.query == QStringLiteral("summary")) {
    form.Button18->click();
  } else if (options.query == QStringLiteral("comments")) {
    form.Button25->click();
  } else {
    form.Edit3->setText(options.search);
    form.Button19->click();
  }
  Print("query", timer);
  // The blank two-column list holds no result.
  const checks::PatientList& patients = form.Patients;
  if (patients.ColCount() < 3) return;
  for (int row = 1; row < patients.RowCount(); ++row)
    std::printf("%s\t%s\t%s\n", patients.Cell(0, row).toUtf8().constData(),
                patients.Cell(1, row).toUtf8().constData(),
                patients.Cell(2, row).toUtf8().constData());
  std::fflush(stdout);
}

// Adds to the memo as the user would: a patient chosen in the patient list and "メモに追加",
// or "患者一覧をメモに追加".
bool AddToMemo(TForm1& form, const QList<int>& actions) {
  QElapsedTimer timer;
  timer.start();
  for (int row : actions) {
    if (row == 0) {
      form.Button20->click();
      continue;
    }
    if (row >= form.Patients.RowCount() || form.Patients.ColCount() < 3) {
      std::fprintf(stderr, "the patient list has no row %d\n", row);
      return false;
    }
    form.StringGrid7->SetRow(row);
    emit form.StringGrid7->CellClicked();
    form.Button13->click();
  }
  Print("memo", timer);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Options options;
  if (!Parse(QApplication::arguments(), options)) {
    std::fputs("usage: tremoa_bench --folder DIR [--master M.csv] [--comments C.csv CK.csv]"
               " [--claims FILE...] [--tick CODE...]"
               " [--query extract|summary|search|comments [--search TEXT]]"
               " [--now \"YYYY-MM-DD hh:mm:ss\"] [--memo-detail N] [--memo-list]\n",
               stderr);
    return 2;
  }
  QDir().mkpath(options.folder);
  if (options.now.isValid()) store::SetClock([now = options.now] { return now; });
  const QString folder = QDir(options.folder).absolutePath() + u'/';

  BenchDialogs dialogs;
  dialogs.expected = {
      QStringLiteral("初めてこのプログラムを起動します。「設定」で「m.csvの読込み」を行ってください。"
                     "詳しくは説明をご覧ください。"),
      QStringLiteral("m.csv読込み完了"),
      QStringLiteral("コメントマスター読込み完了"),
      QStringLiteral("レセプトデータ読込みが完了しました。"),
      QStringLiteral("対象患者はありません。"),
      QStringLiteral("該当するレセ摘要はありません。"),
  };
  ui::SetDialogs(&dialogs);

  auto form1 = std::make_unique<TForm1>(folder);
  auto form2 = std::make_unique<TForm2>();
  form1->Form2 = form2.get();
  form1->show();

  QElapsedTimer timer;
  if (!options.master.isEmpty() && !dialogs.failed) {
    dialogs.files.push_back(QFileInfo(options.master).absoluteFilePath());
    timer.start();
    form1->Button2->click();
    Print("import", timer);
    if (!dialogs.files.empty()) {
      std::fputs("the master import did not ask for its file\n", stderr);
      dialogs.failed = true;
    }
  }
  if (!options.comments.isEmpty() && !dialogs.failed) {
    for (const QString& file : options.comments)
      dialogs.files.push_back(QFileInfo(file).absoluteFilePath());
    timer.start();
    form1->Button24->click();
    Print("comments", timer);
  }
  if (!options.claims.isEmpty() && !dialogs.failed) {
    timer.start();
    for (const QString& file : options.claims) {
      dialogs.files.push_back(QFileInfo(file).absoluteFilePath());
      form1->Button3->click();
      if (dialogs.failed) break;
    }
    Print("read", timer);
    if (!dialogs.failed) {
      timer.start();
      form1->Button5->click();
      Print("complete", timer);
    }
  }
  if (!dialogs.failed) {
    form2.reset();
    form1.reset();
    timer.start();
    form1 = std::make_unique<TForm1>(folder);
    form2 = std::make_unique<TForm2>();
    form1->Form2 = form2.get();
    form1->show();
    Print("restore", timer);
  }
  if ((!options.ticks.isEmpty() || !options.query.isEmpty()) && !dialogs.failed)
    Tick(*form1, options.ticks);
  if (!options.query.isEmpty() && !dialogs.failed) RunQuery(*form1, options);
  if (!options.memo.isEmpty() && !dialogs.failed && !AddToMemo(*form1, options.memo))
    dialogs.failed = true;
  std::printf("peak_rss_mb %ld\n", PeakRssMb());
  ui::SetDialogs(nullptr);
  return dialogs.failed ? 1 : 0;
}
