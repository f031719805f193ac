// The README's walkthrough on the sample month, through the real windows: a fresh program
// folder, the master imported, the additions of codes.txt marked and given their keywords, both
// claims files read and completed, the four queries, a patient, the memo and its export, and
// the data cleared. The pictures of the user guide are taken on the way.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include "store/TextHelpers.h"
#include "support/Texts.h"
#include "support/WindowFixture.h"
#include "tables/Cp932.h"
#include "ui/CheckListBox.h"
#include "ui/RichEdit.h"
#include "ui/StringGrid.h"

using namespace Qt::StringLiterals;

namespace {

QString SamplePath(const QString& name) { return QStringLiteral(TREMOA_SAMPLES "/") + name; }

// The pictures of the user guide: docs/help/images is refreshed from this folder.
const QString kGuidePictures = QStringLiteral(TREMOA_SCREENSHOT_DIR "/guide");

// "code/keyword" lines of samples/codes.txt (code page 932).
std::vector<std::pair<QString, QString>> CheckedAdditions() {
  QFile file(SamplePath(u"codes.txt"_s));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::pair<QString, QString>> out;
  const QString text = tables::cp932::Decode(file.readAll());
  for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
    const qsizetype slash = line.indexOf(u'/');
    out.emplace_back(line.left(slash), line.mid(slash + 1));
  }
  return out;
}

// The patients the README names, in the order of the patient list. U+F9DC 隆, U+FA10 塚 and
// U+FA19 神 are the kanji of code page 932's extension rows, as the claims file spells them.
const QStringList kMissingKeyword = {
    u"小林　洋子|S28.05.24"_s, u"浜田　誠|S52.06.14"_s,
    u"井上　\uF9DC|H25.11.10"_s,   u"井上　結衣|H10.11.11"_s, u"小川　花子|H08.07.12"_s,
    u"山﨑　\uF9DC|S11.10.21"_s,   u"浜田　文子|S29.04.07"_s, u"近藤　一郎|H05.12.09"_s,
    u"田中　勇|S54.03.17"_s,   u"坂本　陽菜|S15.02.27"_s, u"桒原　芽依|S14.12.25"_s,
    u"佐藤　実|S23.11.22"_s,   u"大\uFA10　\uF9DC|S25.11.14"_s,
};
const QStringList kFoundBySearch = {u"佐藤　ハル|S57.06.23"_s};
// Three receipts of 重複投薬・相互作用等防止加算 without its reason, and one of 時間外加算
// without the reception date.
const QStringList kMissingComment = {u"佐藤　ハル|S57.06.23"_s, u"井上　\uF9DC|H25.11.10"_s,
                                     u"坂本　陽菜|S15.02.27"_s, u"森　大翔|S14.03.05"_s};
// The detail's end for a receipt whose acts need no comment the claims can show.
const QString kNoRequiredComment = u"【必要なコメント】\n（なし）\n"_s;

class WalkthroughTest : public testing_support::WindowTest {
 protected:
  void SetUp() override {
    store::SetClock([] { return QDateTime(QDate(2024, 11, 5), QTime(9, 30, 0)); });
    ASSERT_TRUE(exportFolder.isValid());
  }
  void TearDown() override {
    store::SetClock({});
    WindowTest::TearDown();
  }

  QPushButton* Button(const QString& name) { return Control<QPushButton>(name); }
  QString Text(const QString& label) { return Control<QLabel>(label)->text(); }
  int Page() { return Control<QStackedWidget>(u"PageControl1"_s)->currentIndex(); }

  // A picture for the guide, as the reader sees the window now.
  void GuidePicture(const QString& name, QWidget* window = nullptr) {
    QApplication::processEvents();
    ASSERT_TRUE(QDir().mkpath(kGuidePictures));
    Screenshot(u"guide/"_s + name, window);
  }

  // Types into a box as the input method does: the text arrives as one commit.
  static void Type(QLineEdit* box, const QString& text) {
    box->clear();
    box->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(box, &typed);
  }

  // The settings-grid row of a code (table row), shown on screen.
  int ShowSettingsRow(const QString& code) {
    ui::StringGrid* grid = form1->StringGrid5;
    for (int row = 1; row < form1->SG[5].RowCount(); ++row) {
      if (form1->SG[5].Cell(1, row) == code) {
        grid->scrollTo(grid->model()->index(row - 1, 2));
        return row;
      }
    }
    ADD_FAILURE() << "no settings row for " << code.toStdString();
    return 0;
  }
  QPoint SettingsCell(int row) {
    ui::StringGrid* grid = form1->StringGrid5;
    return grid->visualRect(grid->model()->index(row - 1, 2)).center();
  }

  // Clicks the tick box of an addition-list item.
  void Tick(int index) {
    testing_support::ClickTickBox(form1->CheckListBox1, index);
  }

  // "name|birth date" of every patient-list row.
  QStringList Patients() {
    QStringList out;
    const checks::PatientList& list = form1->Patients;
    for (int row = 1; row < list.RowCount(); ++row)
      out << list.Cell(0, row) + u'|' + list.Cell(1, row);
    return out;
  }
  // The items of a list.
  static QStringList ListItems(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  void ClickPatient(int row) {
    ui::StringGrid* grid = form1->StringGrid7;
    const QModelIndex cell = grid->model()->index(row - 1, 0);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  }

  // Files under a folder of the program folder whose bytes hold the text in code page 932.
  QStringList FilesHolding(const QString& text, const QString& relative = {}) {
    QStringList out;
    const QByteArray bytes = testing_support::Sjis(text);
    QDirIterator it(folder.PathOf(relative), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes)) out << file.fileName();
    }
    return out;
  }

  QTemporaryDir exportFolder;
};

TEST_F(WalkthroughTest, TheReadmeStepsOnTheSampleMonth) {
  // Step numbers are those of the README.
  // 1. A first start: the program asks for the master and opens the settings page.
  Start();
  ASSERT_EQ(
      dialogs.Messages(),
      QStringList{u"初めてこのプログラムを起動します。「設定」で「m.csvの読込み」を行ってくださ"
                  u"い。詳しくは説明をご覧ください。"_s});
  ASSERT_EQ(Page(), 1);

  // 2. The master: samples/m.csv on the settings page.
  dialogs.ChooseFile(SamplePath(u"m.csv"_s));
  Button(u"Button2"_s)->click();
  ASSERT_EQ(dialogs.LastMessage(), u"m.csv読込み完了"_s);
  ASSERT_EQ(form1->SG[5].RowCount(), 201);  // 200 acts under the heading
  EXPECT_TRUE(folder.Exists(u"作業用/mcsv.txt"_s));
  // The comment files, both chosen together.
  dialogs.ChooseFiles({SamplePath(u"c_sample.csv"_s), SamplePath(u"ck_sample.csv"_s)});
  Button(u"Button24"_s)->click();
  ASSERT_EQ(dialogs.LastMessage(), u"コメントマスター読込み完了"_s);
  EXPECT_EQ(Text(u"Label38"_s), u"コメントマスター：17件　コメント関連テーブル（調剤）：16行"_s);

  // 3. The additions of codes.txt: a double click marks each, its keyword is typed and set.
  const auto additions = CheckedAdditions();
  ASSERT_EQ(additions.size(), 7u);
  for (const auto& [code, keyword] : additions) {
    SCOPED_TRACE(code.toStdString());
    const int row = ShowSettingsRow(code);
    ASSERT_GT(row, 0);
    const QPoint at = SettingsCell(row);
    QTest::mouseClick(form1->StringGrid5->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form1->StringGrid5->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(form1->StringGrid5->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Text(u"Label27"_s), code);
    EXPECT_EQ(form1->SG[5].Cell(3, row), u"する"_s);
    Type(form1->Edit1, keyword);
    Button(u"Button22"_s)->click();
    EXPECT_EQ(form1->SG[5].Cell(3, row), u"する"_s);
    EXPECT_EQ(form1->SG[5].Cell(4, row), keyword);
  }
  form1->StringGrid5->scrollTo(form1->StringGrid5->currentIndex(),
                               QAbstractItemView::PositionAtCenter);
  GuidePicture(u"settings"_s);
  // 4. Saved; 戻る.
  dialogs.ClearRecord();
  Button(u"Button6"_s)->click();
  ASSERT_EQ(dialogs.Messages(), QStringList{u"設定しました。"_s});
  Button(u"Button12"_s)->click();  // saved: 戻る asks nothing
  ASSERT_EQ(Page(), 0);

  // 5, 6. Both claims files, then completion.
  dialogs.ChooseFile(SamplePath(u"RECEIPTY1.CYO"_s));
  Button(u"Button3"_s)->click();
  dialogs.ChooseFile(SamplePath(u"RECEIPTY2.CYO"_s));
  Button(u"Button3"_s)->click();
  QListWidget* files = form1->ListBox1;
  ASSERT_EQ(files->count(), 2);
  EXPECT_EQ(files->item(0)->text(), u"社保 50610"_s);
  EXPECT_EQ(files->item(1)->text(), u"国保 50610"_s);
  dialogs.AnswerYes();
  Button(u"Button5"_s)->click();
  EXPECT_EQ(dialogs.Questions().back(),
            u"50610 分のレセプトデータ読込みを完了してよろしいですか？"_s);
  ASSERT_EQ(dialogs.LastMessage(), u"レセプトデータ読込みが完了しました。"_s);
  EXPECT_EQ(Text(u"Label1"_s), u"さくら調剤薬局"_s);
  EXPECT_EQ(Text(u"Label2"_s), u"50610"_s);
  EXPECT_EQ(Text(u"Label3"_s), u"2024/11/05_09:30:00"_s);
  EXPECT_EQ(Text(u"L_REcnt"_s), u"61"_s);
  EXPECT_FALSE(Button(u"Button3"_s)->isEnabled());
  EXPECT_FALSE(Button(u"Button5"_s)->isEnabled());
  GuidePicture(u"home"_s);

  // 7. The check page lists the seven saved additions with their keywords; all are ticked.
  Button(u"Button8"_s)->click();
  ASSERT_EQ(Page(), 2);
  EXPECT_EQ(
      form1->CheckListBox1->Items(),
      (QStringList{
          u"431010000　一包化加算  【一包化】"_s, u"431060000　嚥下困難者用製剤加算  【嚥下】"_s,
          u"451190000　外来服薬支援料１  【服薬支援】"_s,
          u"451250000　在宅患者緊急訪問薬剤管理指導料１  【緊急訪問】"_s,
          u"451180000　重複投薬・相互作用等防止加算  【疑義照会】"_s,
          u"461020000　服薬情報等提供料２  【情報提供】"_s, u"431020000　麻薬加算  【麻薬】"_s}));
  for (int i = 0; i < form1->CheckListBox1->Count(); ++i) Tick(i);
  ASSERT_EQ(form1->CheckListBox1->CheckedItems().size(), 7);

  // 8. 対象患者抽出: the 29 receipts that carry one of them (one row a receipt).
  dialogs.ClearRecord();
  Button(u"Button9"_s)->click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Text(u"Label36"_s), u"29件"_s);
  const QStringList carrying = Patients();
  ASSERT_EQ(carrying.size(), 29);
  EXPECT_EQ(carrying.mid(0, 3), (QStringList{u"岡本　和子|H23.07.27"_s, u"草彅　節子|S30.09.26"_s,
                                             u"浜田　進|H18.02.27"_s}));
  EXPECT_EQ(carrying[27], u"\uFA19田　翔太|S45.06.08"_s);
  // The last receipt has KI records alone: 外来服薬支援料１ on the day it was charged.
  EXPECT_EQ(carrying.last(), u"桒原　正雄|H19.02.07"_s);
  ClickPatient(29);
  EXPECT_EQ(ListItems(form1->ListBox2), QStringList{u"09"_s});
  EXPECT_EQ(form1->Memo2->toPlainText(),
            u"【薬学管理料】\n09 外来服薬支援料１ (451190000)\n"_s + kNoRequiredComment);
  for (const QString& patient : kMissingKeyword) EXPECT_TRUE(carrying.contains(patient));

  // 9. レセ適応欄未記入チェック: six summaries without the keyword, seven empty ones.
  Button(u"Button18"_s)->click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Text(u"Label36"_s), u"13件"_s);
  EXPECT_EQ(Patients(), kMissingKeyword);
  for (int row = 1; row <= 13; ++row) {
    const int receipt = form1->Patients.Cell(2, row).toInt();
    ASSERT_GT(receipt, 0);
    EXPECT_EQ(store::IsBlank(form1->SG[6].Cell(12, receipt)), row > 6) << row;
  }
  // A summary line is read whole, half-width spaces and all: 前田　美智子's "粉砕 嚥下困難"
  // holds 嚥下, and she is not listed.
  int maeda = 0;
  for (int row = 1; row < form1->SG[6].RowCount() && !maeda; ++row)
    if (form1->SG[6].Cell(2, row) == u"前田　美智子"_s) maeda = row;
  ASSERT_GT(maeda, 0);
  EXPECT_EQ(form1->SG[6].Cell(12, maeda), u"用時溶解|粉砕 嚥下困難"_s);
  // The first patient: 一包化加算 with "１包化" written in the summary.
  ClickPatient(1);
  EXPECT_EQ(Text(u"Label13"_s), u"小林　洋子 (S28.05.24)"_s);
  EXPECT_EQ(Text(u"Label12"_s), u"北町診療所"_s);
  EXPECT_EQ(form1->Memo2->toPlainText(),
            u"【調剤料加算】\n27 一包化加算 (431010000)\n" + kNoRequiredComment);
  EXPECT_EQ(form1->Memo3->toPlainText(), u"１包化：認知症のため"_s);
  // 全加算表示: every code, 調剤管理料 of today's layout under 【調剤料】 beside 薬剤調製料.
  form1->CheckBox1->click();
  EXPECT_TRUE(form1->Memo2->toPlainText().startsWith(
      u"【調剤料】\n27 薬剤調製料（内服薬） (421010000)\n27 調剤管理料（内服薬） (451010000)\n"
      u"【調剤料加算】\n27 一包化加算 (431010000)\n"_s))
      << form1->Memo2->toPlainText().toStdString();
  form1->CheckBox1->click();
  EXPECT_EQ(form1->Memo2->toPlainText(),
            u"【調剤料加算】\n27 一包化加算 (431010000)\n" + kNoRequiredComment);
  GuidePicture(u"check"_s);

  // 10. The patient into the memo.
  Button(u"Button13"_s)->click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(folder.Exists(u"メモ.rtf"_s));

  // 11. レセ摘要欄の文字検索 for 疑義照会, and the patient list into the memo.
  Type(form1->Edit3, u"疑義照会"_s);
  Button(u"Button19"_s)->click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Text(u"Label36"_s), u"1件"_s);
  EXPECT_EQ(Patients(), kFoundBySearch);
  EXPECT_TRUE(form1->Memo2->toPlainText().isEmpty());  // the detail is emptied by a search
  GuidePicture(u"search"_s);
  Button(u"Button20"_s)->click();

  // 12. 必要コメント未記録チェック: the receipts that miss a comment the rules require; the
  // patient list into the memo.
  Button(u"Button25"_s)->click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Text(u"Label36"_s), u"4件"_s);
  EXPECT_EQ(Patients(), kMissingComment);
  ClickPatient(4);
  EXPECT_EQ(Text(u"Label13"_s), u"森　大翔 (S14.03.05)"_s);
  EXPECT_EQ(form1->Memo2->toPlainText(),
            u"【調剤料加算】\n26 一包化加算 (431010000)\n【必要なコメント】\n"
            u"未記録：時間外加算 (431510000) 850100366 処方箋受付年月日（時間外加算）\n"
            u"記録あり：時間外加算 (431510000) 851100035 処方箋受付時刻（時間外加算）\n"_s);
  EXPECT_EQ(form1->Memo3->toPlainText(),
            u"用時溶解\n処方箋受付時刻（時間外加算）０１１５\n長期旅行のため９０日分投薬\n一包化手指の麻痺のため"_s);
  GuidePicture(u"required"_s);
  Button(u"Button20"_s)->click();

  // 13. The memo window shows the three entries; it is exported under the proposed name.
  Button(u"Button15"_s)->click();
  ASSERT_TRUE(form2->isVisible());
  const QStringList expectedMemo = {
      u"-------- 2024/11/05_09:30:00 --------"_s,
      u"【患者】小林　洋子 (S28.05.24)"_s,
      u"調剤日　：27"_s,
      u"【調剤料加算】"_s,
      u"27 一包化加算 (431010000)"_s,
      u"【必要なコメント】"_s,
      u"（なし）"_s,
      u""_s,
      u"レセ摘要："_s,
      u"１包化：認知症のため"_s,
      u""_s,
      u"--（患者一覧）-- 2024/11/05_09:30:00 --------"_s,
      u"《検索文字》疑義照会"_s,
      u"佐藤　ハル (S57.06.23)"_s,
      u""_s,
      u""_s,
      u"--（患者一覧）-- 2024/11/05_09:30:00 --------"_s,
      u"《必要コメント未記録チェック》"_s,
      u"佐藤　ハル (S57.06.23)"_s,
      u"井上　\uF9DC (H25.11.10)"_s,
      u"坂本　陽菜 (S15.02.27)"_s,
      u"森　大翔 (S14.03.05)"_s,
      u""_s,
      u""_s,
  };
  EXPECT_EQ(form2->RichEdit1->PlainText(), expectedMemo.join(u'\n') + u'\n');
  GuidePicture(u"memo"_s, form2.get());

  const QString exported = exportFolder.filePath(u"レセチェックメモ_20241105_093000.rtf"_s);
  dialogs.ChooseFile(exported);
  form2->Button4->click();
  EXPECT_EQ(dialogs.Shown().back().kind, testing_support::ShownDialog::Kind::Message);
  const testing_support::ShownDialog& saveDialog = dialogs.Shown()[dialogs.Shown().size() - 2];
  EXPECT_EQ(saveDialog.kind, testing_support::ShownDialog::Kind::SaveFile);
  EXPECT_EQ(QFileInfo(saveDialog.fileName).fileName(), u"レセチェックメモ_20241105_093000.rtf"_s);
  EXPECT_EQ(dialogs.LastMessage(),
            u"ファイル(RTF形式)を出力しました。Wordなどで開くことができます。\n"_s + exported);
  ui::RichEdit reread;
  reread.LoadFromFile(exported);
  EXPECT_EQ(reread.PlainText(), expectedMemo.join(u'\n') + u'\n');
  form2->Button1->click();  // メモを閉じる
  EXPECT_FALSE(form2->isVisible());

  // 14. Back home, the loaded data cleared: no patient stays in the work folder.
  Button(u"Button11"_s)->click();
  ASSERT_EQ(Page(), 0);
  dialogs.AnswerYes();
  Button(u"Button4"_s)->click();
  EXPECT_EQ(dialogs.Questions().back(),
            u"現在読み込んであるレセプトデータを全てクリアします。よろしいですか？"_s);
  EXPECT_EQ(dialogs.LastMessage(), u"クリアしました。"_s);
  EXPECT_FALSE(folder.Exists(u"作業用/RECEIPTY_read.dat"_s));
  EXPECT_FALSE(folder.Exists(u"作業用/RECEIPTY.dat"_s));
  EXPECT_EQ(files->count(), 0);
  for (const QString& label : {u"Label1"_s, u"Label2"_s, u"Label3"_s, u"L_REcnt"_s})
    EXPECT_TRUE(Text(label).isEmpty()) << label.toStdString();
  EXPECT_TRUE(Button(u"Button3"_s)->isEnabled());
  for (const QString& patient : carrying) {
    const QString name = patient.section(u'|', 0, 0);
    EXPECT_TRUE(FilesHolding(name, u"作業用"_s).isEmpty()) << name.toStdString();
  }

  // 15. The memo cleared: no patient stays in the program folder.
  Button(u"Button15"_s)->click();
  dialogs.AnswerYes();
  form2->Button7->click();  // メモをクリア
  form2->Button1->click();  // メモを閉じる: an empty memo is deleted
  EXPECT_FALSE(folder.Exists(u"メモ.rtf"_s));
  for (const QString& patient : carrying) {
    const QString name = patient.section(u'|', 0, 0);
    EXPECT_TRUE(FilesHolding(name).isEmpty()) << name.toStdString();
  }
  // The master and the settings stay for the next month.
  EXPECT_TRUE(folder.Exists(u"作業用/mcsv.txt"_s));
  EXPECT_TRUE(folder.Read(u"作業用/System.ini"_s).contains("431010000"));
}

}  // namespace
