// Coded comments through the real windows: the published m.csv and comment files imported on
// the settings page, a month of coded comments read and completed, then the required-comments
// query, the detail, the memo and the summary texts on the check page.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "claims/ClaimsRecords.h"
#include "memo/Unit2.h"
#include "support/Texts.h"
#include "support/WindowFixture.h"
#include "ui/RichEdit.h"
#include "ui/StringGrid.h"

using namespace Qt::StringLiterals;
using testing_support::ReadData;
using testing_support::Record;
using testing_support::Sjis;

namespace {

const QString kNoComments = u"コメントマスターが読み込まれていません。"_s;
const QString kNoPatients = u"対象患者はありません。"_s;

QByteArray Re(const QString& month, const QString& name) {
  return Record("RE", {{3, month}, {4, name}, {6, u"3450101"_s}, {12, u"医療機関Ａ"_s}}, 40);
}
// 内服 on day 05 with its additions, and the day's basic fee and management.
QByteArray Day(const QStringList& additions, const QString& management = {}) {
  std::map<int, QString> cz{{3, u"05"_s}, {4, u"14"_s}, {9, u"420001810"_s}};
  for (int i = 0; i < additions.size(); ++i) cz[16 + 3 * i] = additions[i];
  return Record("CZ", cz, 71) +
         Record("KI", {{2, u"1"_s}, {4, u"410004110"_s}, {8, management}}, 114);
}
QByteArray Comment(const char* type, const QString& code, const QString& text = {}) {
  return Record(type, {{1, code}, {2, text}}, 3);
}

// Six receipts dispensed in 令和6年10月 (the last in September):
//  Ａ 重複投薬・相互作用等防止加算 with a fixed-text comment      — complete
//  Ｂ 重複投薬・相互作用等防止加算 with free text only            — missing
//  Ｃ 時間外加算 with its date in CO and its time in TK            — complete
//  Ｄ 時間外加算 with its date only (in full-width digits)         — missing the time
//  Ｅ the basic fee alone, whose comments depend on conditions     — complete
//  Ｆ 重複投薬 in September, before its comment was required        — complete
QByteArray Month() {
  QByteArray out = Record("YK", {{1, u"1"_s}, {5, u"ネリモ薬局"_s}, {6, u"50611"_s}}, 9);
  out += Re(u"50610"_s, u"患者Ａ"_s) + Day({}, u"440011470"_s) + Comment("TK", u"820101031"_s);
  out += Re(u"50610"_s, u"患者Ｂ"_s) + Day({}, u"440011470"_s) +
         Comment("TK", u"810000001"_s, u"疑義照会により処方変更"_s);
  out += Re(u"50610"_s, u"患者Ｃ"_s) + Record("CZ", {{3, u"05"_s}, {9, u"420001810"_s},
                                                    {16, u"430000670"_s}}, 71) +
         Comment("CO", u"850100366"_s, u"５０６１００５"_s) +
         Record("KI", {{2, u"1"_s}, {4, u"410004110"_s}}, 114) +
         Comment("TK", u"851100035"_s, u"１９３０"_s);
  out += Re(u"50610"_s, u"患者Ｄ"_s) + Day({u"430000670"_s}) +
         Comment("TK", u"850100366"_s, u"５０６１００５"_s);
  out += Re(u"50610"_s, u"患者Ｅ"_s) + Day({});
  out += Re(u"50609"_s, u"患者Ｆ"_s) + Day({}, u"440011470"_s);
  out += Record("GO", {{1, u"6"_s}}, 4);
  return out;
}

class CommentQueryWindowTest : public testing_support::WindowTest {
 protected:
  void ImportMaster() {
    folder.Write(u"dl/m.csv"_s, ReadData(u"master/m_20250307.csv"_s));
    dialogs.ChooseFile(folder.PathOf(u"dl/m.csv"_s));
    Button(u"Button2"_s)->click();
  }
  // Imports the comment files given (the names of tests/data/comments) together.
  void ImportComments(const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) paths << testing_support::DataPath(u"comments/"_s + name);
    dialogs.ChooseFiles(paths);
    Button(u"Button24"_s)->click();
  }
  void ReadAndComplete() {
    folder.Write(u"RECEIPTY.CYO"_s, Month());
    Button(u"Button11"_s)->click();
    dialogs.ChooseFile(folder.PathOf(u"RECEIPTY.CYO"_s));
    Button(u"Button3"_s)->click();
    dialogs.AnswerYes();
    Button(u"Button5"_s)->click();
    ASSERT_EQ(dialogs.LastMessage(), u"レセプトデータ読込みが完了しました。"_s);
  }
  // The first start, the master and both comment files imported, the month completed, the
  // check page open.
  void OpenCheckPage() {
    Start();
    dialogs.ClearRecord();
    ImportMaster();
    ImportComments({u"c_excerpt.csv"_s, u"ck_excerpt.csv"_s});
    ReadAndComplete();
    Button(u"Button8"_s)->click();
    dialogs.ClearRecord();
  }
  QPushButton* Button(const QString& name) { return Control<QPushButton>(name); }
  QString Text(const QString& name) { return Control<QLabel>(name)->text(); }
  QString Memo(const QString& name) { return Control<QPlainTextEdit>(name)->toPlainText(); }
  QStringList Names() {
    QStringList names;
    for (int r = 1; r < form1->Patients.RowCount(); ++r) names << form1->Patients.Cell(0, r);
    return names;
  }
  void ClickPatient(int row) {
    ui::StringGrid* grid = Control<ui::StringGrid>(u"StringGrid7"_s);
    const QModelIndex cell = grid->model()->index(row - 1, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  }
};

}  // namespace

TEST_F(CommentQueryWindowTest, ListsTheReceiptsThatMissARequiredComment) {
  OpenCheckPage();
  Button(u"Button25"_s)->click();
  EXPECT_TRUE(dialogs.Messages().isEmpty());
  EXPECT_EQ(Names(), (QStringList{u"患者Ｂ"_s, u"患者Ｄ"_s}));
  EXPECT_EQ(Text(u"Label36"_s), u"2件"_s);
  const QAbstractItemModel* shown = Control<ui::StringGrid>(u"StringGrid7"_s)->model();
  ASSERT_EQ(shown->columnCount(), 3);
  EXPECT_EQ(shown->headerData(0, Qt::Horizontal).toString(), u"患者名"_s);
  EXPECT_EQ(shown->headerData(1, Qt::Horizontal).toString(), u"生年月日"_s);
  EXPECT_EQ(shown->headerData(2, Qt::Horizontal).toString(), QString());

  // The detail ends with the comments the acts require, whatever day is shown.
  ClickPatient(2);
  const QString required =
      u"【必要なコメント】\n"
      "未記録：時間外加算（薬剤調製料） (430000670) 851100035 処方箋受付時刻（時間外加算）\n"
      "記録あり：時間外加算（薬剤調製料） (430000670) 850100366 処方箋受付年月日（時間外加算）\n"_s;
  EXPECT_TRUE(Memo(u"Memo2"_s).endsWith(required)) << Memo(u"Memo2"_s).toStdString();
  EXPECT_EQ(Memo(u"Memo3"_s), u"処方箋受付年月日（時間外加算）５０６１００５"_s);
  QListWidget* days = Control<QListWidget>(u"ListBox2"_s);
  ASSERT_EQ(days->count(), 1);
  QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                    days->visualItemRect(days->item(0)).center());
  EXPECT_TRUE(Memo(u"Memo2"_s).endsWith(required));
  // 全加算表示 adds the groups needed under conditions the claims cannot show.
  Control<QCheckBox>(u"CheckBox1"_s)->click();
  const QString memo2 = Memo(u"Memo2"_s);
  EXPECT_TRUE(memo2.contains(
      u"未記録：時間外加算（薬剤調製料） (430000670) 851100035 処方箋受付時刻（時間外加算）\n"
      "確認：調剤基本料１ (410004110) 850100486 処方箋受付年月日（調剤基本料）\n"
      "確認：調剤基本料１ (410004110) 851100065 処方箋受付時刻（同日１回目受付）\n"
      "確認：調剤基本料１ (410004110) 851100066 処方箋受付時刻（同日２回目以降受付）\n"
      "確認：内服薬薬剤調製料 (420001810) 次のいずれか\n"
      "\u3000820100367 薬剤調製料（内服薬）：配合不適等調剤技術上の必要性から個別に調剤した場合\n"_s))
      << memo2.toStdString();
  EXPECT_TRUE(memo2.endsWith(
      u"記録あり：時間外加算（薬剤調製料） (430000670) 850100366 処方箋受付年月日（時間外加算）\n"_s));
  Control<QCheckBox>(u"CheckBox1"_s)->click();
  EXPECT_TRUE(Memo(u"Memo2"_s).endsWith(required));

  // The memo's detail entry holds the same lines; the patient-list entry names the query.
  Button(u"Button13"_s)->click();
  Button(u"Button20"_s)->click();
  Button(u"Button15"_s)->click();
  const QString memo = form2->RichEdit1->toPlainText();
  EXPECT_TRUE(memo.contains(required)) << memo.toStdString();
  EXPECT_TRUE(memo.contains(u"《必要コメント未記録チェック》\n患者Ｂ (S45.01.01)\n患者Ｄ (S45.01.01)"_s))
      << memo.toStdString();
}

// The summary shows each coded comment as its text, so the keyword queries and the text search
// find a comment recorded by its code alone.
TEST_F(CommentQueryWindowTest, TheSummaryShowsCodedCommentsAsText) {
  OpenCheckPage();
  Control<QLineEdit>(u"Edit3"_s)->setText(u"相互作用"_s);
  Button(u"Button19"_s)->click();
  EXPECT_EQ(Names(), QStringList{u"患者Ａ"_s});
  ClickPatient(1);
  EXPECT_EQ(Memo(u"Memo3"_s),
            u"内容の要点（重複投薬・相互作用等防止加算）：併用薬・飲食物等との相互作用"_s);
  EXPECT_EQ(form1->SG[6].Cell(13, 3), u"850100366,851100035"_s);
  EXPECT_EQ(form1->SG[6].Cell(12, 3),
            u"処方箋受付年月日（時間外加算）５０６１００５|処方箋受付時刻（時間外加算）１９３０"_s);
}

// Each refusal: no month, no comment files, none missing, a month completed before the codes
// were kept.
TEST_F(CommentQueryWindowTest, QueryMessages) {
  Start();
  dialogs.ClearRecord();
  ImportMaster();
  Button(u"Button11"_s)->click();
  Button(u"Button8"_s)->click();
  Button(u"Button25"_s)->click();
  EXPECT_EQ(dialogs.LastMessage(), u"レセプトデータが読み込まれていません。"_s);

  ReadAndComplete();
  Button(u"Button8"_s)->click();
  Button(u"Button25"_s)->click();
  EXPECT_EQ(dialogs.LastMessage(), kNoComments);
  EXPECT_EQ(form1->Patients.RowCount(), 2);
  Button(u"Button16"_s)->click();
  ImportComments({u"c_excerpt.csv"_s});
  Button(u"Button11"_s)->click();
  Button(u"Button8"_s)->click();
  Button(u"Button25"_s)->click();
  EXPECT_EQ(dialogs.LastMessage(), u"コメント関連テーブルが読み込まれていません。"_s);

  // Completed without the comment master: the summary holds the text data, the codes are kept,
  // and the check needs only the relation table.
  Button(u"Button16"_s)->click();
  ImportComments({u"ck_excerpt.csv"_s});
  Button(u"Button11"_s)->click();
  Button(u"Button8"_s)->click();
  dialogs.ClearRecord();
  Button(u"Button25"_s)->click();
  EXPECT_EQ(Names(), (QStringList{u"患者Ｂ"_s, u"患者Ｄ"_s}));
  EXPECT_EQ(form1->SG[6].Cell(12, 1), QString());
  EXPECT_EQ(form1->SG[6].Cell(13, 1), u"820101031"_s);
  EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(CommentQueryWindowTest, NoReceiptMissingAComment) {
  Start();
  dialogs.ClearRecord();
  ImportMaster();
  ImportComments({u"ck_excerpt.csv"_s});
  folder.Write(u"RECEIPTY.CYO"_s, Record("YK", {{1, u"1"_s}, {5, u"薬局"_s}, {6, u"50611"_s}}, 9) +
                                      Re(u"50610"_s, u"患者Ｅ"_s) + Day({}) +
                                      Record("GO", {{1, u"1"_s}}, 4));
  Button(u"Button11"_s)->click();
  dialogs.ChooseFile(folder.PathOf(u"RECEIPTY.CYO"_s));
  Button(u"Button3"_s)->click();
  dialogs.AnswerYes();
  Button(u"Button5"_s)->click();
  Button(u"Button8"_s)->click();
  Button(u"Button25"_s)->click();
  EXPECT_EQ(dialogs.LastMessage(), kNoPatients);
  EXPECT_TRUE(Text(u"Label36"_s).isEmpty());
}

// A RECEIPTY.dat of the 13 columns written before the comment codes were kept restores: the
// other queries work on it, and the required-comments query and the detail say to read the
// month again.
TEST_F(CommentQueryWindowTest, AnOlderReceiptFileRestoresAndAsksForTheMonthAgain) {
  folder.Write(u"作業用/RECEIPTY.dat"_s, ReadData(u"claims/older-month/RECEIPTY.dat"_s));
  folder.Write(u"作業用/System.ini"_s,
               Sjis(u"[DATA]\r\n薬局=さくら調剤薬局\r\n請求月=50610\r\n処理日=2024/10/01_09:00:00\r\n"
                    "件数=60\r\n"_s));
  folder.Write(u"作業用/mcsv.txt"_s,
               Sjis(u"\"431010000\",\"一包化加算\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"_s));
  Start();
  ASSERT_EQ(form1->SG[6].ColCount(), 13);
  ASSERT_EQ(form1->SG[6].RowCount(), 61);
  Button(u"Button16"_s)->click();
  ImportComments({u"c_excerpt.csv"_s, u"ck_excerpt.csv"_s});
  Button(u"Button11"_s)->click();
  Button(u"Button8"_s)->click();
  Control<QLineEdit>(u"Edit3"_s)->setText(u"一包化"_s);
  Button(u"Button19"_s)->click();
  ASSERT_GT(form1->Patients.RowCount(), 2);
  ClickPatient(1);
  const QString again =
      u"このレセプトデータにはコメントコードがありません（以前の版で読み込んだデータです）。"
      "「読込みデータ消去」のあと、レセ電算データを読み込み直してください。"_s;
  EXPECT_TRUE(Memo(u"Memo2"_s).endsWith(u"【必要なコメント】\n"_s + again + u'\n'));
  dialogs.ClearRecord();
  Button(u"Button25"_s)->click();
  EXPECT_EQ(dialogs.Messages(), QStringList{again});
}
