// The two designed windows: every named control with its class and caption, the sizes the
// pharmacist's screen relies on, colours, and screenshots of each page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QStackedWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/Unit1.h"
#include "memo/Unit2.h"
#include "support/Find.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "ui/CheckListBox.h"
#include "ui/ClickImage.h"
#include "ui/RadioGroup.h"
#include "ui/RichEdit.h"
#include "ui/StringGrid.h"

using namespace Qt::StringLiterals;
using testing_support::Find;

namespace {

// The tables below hold plain UTF-8 literals, which can be handed to SCOPED_TRACE and streamed
// into failure messages as they are. This turns one into the QString that Find takes.
QString Name(const char* name) { return QString::fromUtf8(name); }

void Settle() {
  // One pass may post further events: a layout request leads to resizes, and those to repaints.
  // Three passes let such chains run out before sizes or pixels are read; a pass with nothing
  // pending returns at once.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The real main window on a fresh program folder, shown at its designed size (offscreen), so
// layouts and style sheets have been applied. Start-up's first-run message is recorded.
struct MainWindow {
  // The order of the members matters. The folder and the scripted dialogs are built before the
  // widget, whose constructor takes the folder's path and may already show a message; being
  // destroyed in reverse order, they also outlive the widget.
  testing_support::TempProgramFolder folder;
  testing_support::ScriptedDialogs dialogs;
  TForm1 widget;
  // The same object as widget under a second name: the tests use widget for the window as a whole
  // and form for the controls held as members.
  TForm1& form;
  MainWindow() : widget(folder.Path()), form(widget) {
    widget.show();
    Settle();
  }
  // Pages are laid out when they become current, so sizes and positions on a page are to be read
  // only after this call. Finding controls or reading their texts works without it.
  void ShowPage(int index) {
    Find<QStackedWidget>(&widget, u"PageControl1"_s)->setCurrentIndex(index);
    Settle();
  }
};

// The real memo window, shown on its own.
struct MemoWindow {
  testing_support::TempProgramFolder folder;
  TForm2 widget;
  TForm2& form;
  MemoWindow() : form(widget) {
    widget.show();
    Settle();
  }
};

// Finds each named control under root and checks that it is exactly of class T.
template <class T>
void ExpectControls(QObject* root, std::initializer_list<const char*> names) {
  // A cast to T also accepts classes derived from T: a QLabel is a QFrame too. Comparing the class
  // names of the meta objects refuses that, so a label named Panel1 fails where a QFrame is
  // expected.
  for (const char* name : names) {
    SCOPED_TRACE(name);
    try {
      T* control = Find<T>(root, Name(name));
      EXPECT_STREQ(control->metaObject()->className(), T::staticMetaObject.className());
    } catch (const std::runtime_error&) {
      // Find has already reported the missing control; go on with the rest.
    }
  }
}

// The caption a control shows: a button's or label's text, a group's title.
QString CaptionOf(QObject* control) {
  // The first cast that succeeds decides. Check boxes pass as QAbstractButton, and edits and memos
  // give their contents, so an expected "" for them means that they start empty. The control must
  // not be null.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText();
  // The failure is needed besides the return value: a null QString compares equal to an empty one,
  // so a control of an unhandled kind would otherwise pass wherever the expected caption is "".
  ADD_FAILURE() << "no caption for " << control->objectName().toStdString();
  return {};
}

// The label under root showing exactly text.
QLabel* LabelWithText(QObject* root, const QString& text) {
  // The search goes through the whole tree under root, hidden pages included, and the first label
  // with exactly this text wins. A narrower root tells apart labels that share a text.
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->text() == text) return label;
  // Callers use the result without a null check, so a missing label throws. A caller that wants to
  // go on with further texts has to catch it, as the fixed texts' loop does with EXPECT_NO_THROW.
  ADD_FAILURE() << "no label shows " << text.toStdString();
  throw std::runtime_error("missing label");
}

// Both pointers refer to string literals, which live as long as the program; nothing is copied or
// owned.
struct Caption {
  const char* name;
  const char* text;
};

// Unlike ExpectControls, this has no catch: a control that is missing ends the calling test at
// that row, while a wrong caption is reported and the loop goes on.
void ExpectCaptions(QObject* root, const std::vector<Caption>& captions) {
  for (const Caption& caption : captions) {
    SCOPED_TRACE(caption.name);
    QObject* control = Find<QObject>(root, Name(caption.name));
    EXPECT_EQ(CaptionOf(control), QString::fromUtf8(caption.text));
  }
}

// Fixed texts of the window that no operation names, found by their text.
struct FixedText {
  // The object name of the widget under which the label must lie. A label moved to another panel
  // is therefore reported even when its text is unchanged.
  const char* container;
  const char* text;
};

// Adjacent literals are joined without a separator, so the line breaks here are not part of the
// text. The whole must equal the label's text character for character; the caption test and the
// colour test both look the label up by it.
const char* const kNoticeData =
    "○このプログラムでは、レセプト情報（患者の個人情報）の一部を保存して使用します。プログラムや"
    "データの管理には十分注意してください。レセプトデータを読込み、チェックが完了したら、「読込み"
    "データ消去」ボタンを押せば、患者情報は削除されます。また、「メモ」にも患者氏名や生年月日等が"
    "保存されている場合があります。必要のない情報は削除しておきましょう。";
const char* const kNoticeCopy =
    "○このプログラムを使用する際は、提出用（送信用）のレセプトデータを直接読み込むのではなく、コピ"
    "ーを使用してください。また、このプログラムでレセプトデータの書き換えはできません。修正する場"
    "合は、レセコン側で行ってください。";
const char* const kNoticeAid =
    "○このプログラムでの抽出やチェック結果は、レセプト請求を保証するものではありません。レセプト"
    "データにより正確な抽出やチェックができない場合があるかもしれません。適正な保険請求をおこなう"
    "ための、補助ツールとしてお使いください。使用者の責任でお使いいただくことをお願いいたします。";
const char* const kEraNote =
    "（調剤した月ではありません。先頭の数字は、1:明治 2:大正 3:昭和 4:平成 5:令和）";

// The rows may point to the constants above because those are initialised at compile time, before
// this vector is built. In the row for the count, an ideographic space and an ordinary one stand
// between the two characters, and the label must have both.
const std::vector<FixedText> kMainFixedTexts = {
    {"Panel1", "現在読み込まれているレセ電算データ"},
    {"Panel1", "処理日："},
    {"Panel1", "薬局名："},
    {"Panel1", "請求月："},
    {"Panel1", "件\u3000 数："},
    {"Panel1", kEraNote},
    {"Panel2", "レセ電算データ（RECEIPTY.CYO）の読込み"},
    {"Panel2", "複数ある場合は、全てを読み込んでから完了ボタンを押してください。"},
    {"Panel2",
     "「レセデータ読込み完了」した場合、「読込みデータ消去」するまでは、新しいレセ電算データを読込"
     "みできません。"},
    {"Panel3", "データチェック"},
    {"Panel4",
     "チェックする加算等の設定を行います。初めてプログラムを使用する場合は、まずこの設定から行って"
     "ください。"},
    {"Panel9", "【注意事項】"},
    {"Panel9", kNoticeData},
    {"Panel9", kNoticeCopy},
    {"Panel9", kNoticeAid},
    {"Panel18", "加算マスター（調剤行為マスター）の読込み"},
    {"Panel18", "【必須】"},
    {"Panel18",
     "調剤報酬改訂時に加算コードの読込みをします。一度読み込めば、報酬改訂で加算が変更されるまで読"
     "込"
     "みなおす必要はありません。"},
    {"TabSheet2", "レセ摘要をチェックする加算"},
    {"TabSheet2",
     "チェックする加算項目をダブルクリックして「する」を表示させてください。再度ダブルクリックする"
     "と"
     "解除します。"},
    {"TabSheet2", "レセ摘要キーワード："},
    {"TabSheet3", "検索文字："},
};

// The control must be a descendant of window. Controls with different parents become comparable
// this way. QRect's right() and bottom() are the last pixel inside: a control that ends flush with
// an 821-pixel window has right() 820.
QRect RectIn(QWidget* window, QWidget* control) {
  return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

TEST(MainWindowLayout, EveryNamedControlExistsWithItsClassOnItsPage) {
  MainWindow window;
  QWidget* root = &window.widget;
  EXPECT_EQ(root->objectName(), u"Form1"_s);
  EXPECT_EQ(root->windowTitle(), u"トレモア（ネリモ薬局　2012/06/01版）"_s);

  ExpectControls<QStackedWidget>(root, {"PageControl1"});
  // The order of the pages is part of the test, because the other tests pick pages by index:
  // ShowPage(2) shows TabSheet3, and TabSheet6 comes before TabSheet4.
  auto* pages = Find<QStackedWidget>(root, u"PageControl1"_s);
  const QStringList pageOrder = {u"TabSheet1"_s, u"TabSheet2"_s, u"TabSheet3"_s,
                                 u"TabSheet6"_s, u"TabSheet4"_s, u"TabSheet5"_s};
  // A fatal check: with more pages than names, the loop below would index past the end of
  // pageOrder.
  ASSERT_EQ(pages->count(), pageOrder.size());
  for (int i = 0; i < pages->count(); ++i) {
    EXPECT_EQ(pages->widget(i)->objectName(), pageOrder[i]) << "page " << i;
    EXPECT_STREQ(pages->widget(i)->metaObject()->className(), "QWidget");
  }
  // Start-up on an empty program folder is a first run: the settings page is shown.
  EXPECT_EQ(pages->currentIndex(), 1);

  // The bar lies outside the stacked pages. Starting the search from it, and from each page below,
  // proves where a control is: one that has moved elsewhere counts as missing.
  QWidget* header = Find<QFrame>(root, u"Panel21"_s);
  ExpectControls<QPushButton>(header, {"Button23", "Button15", "Button21", "Button1"});

  QWidget* home = pages->widget(0);
  ExpectControls<QFrame>(home, {"Panel1", "Panel2", "Panel3", "Panel4", "Panel9"});
  ExpectControls<QLabel>(home, {"Label1", "Label2", "Label3", "L_REcnt"});
  ExpectControls<QPushButton>(home, {"Button3", "Button4", "Button5", "Button8", "Button16"});
  ExpectControls<QListWidget>(home, {"ListBox1"});
  ExpectControls<QProgressBar>(home, {"ProgressBar2"});
  ExpectControls<ui::ClickImage>(home, {"Image1"});

  QWidget* settings = pages->widget(1);
  ExpectControls<QFrame>(settings, {"Panel5", "Panel18"});
  ExpectControls<QPushButton>(
      settings,
      {"Button12", "Button2", "Button24", "Button17", "Button6", "Button22", "Button14", "Button7"});
  ExpectControls<QLabel>(settings, {"Label27", "Label28", "Label38"});
  ExpectControls<QLineEdit>(settings, {"Edit1"});
  ExpectControls<ui::StringGrid>(settings, {"StringGrid5"});

  QWidget* check = pages->widget(2);
  ExpectControls<QFrame>(check, {"Panel10"});
  ExpectControls<QPushButton>(
      check, {"Button11", "Button9", "Button18", "Button25", "Button19", "Button20", "Button13"});
  ExpectControls<QProgressBar>(check, {"ProgressBar1"});
  ExpectControls<ui::RadioGroup>(check, {"RadioGroup1", "RadioGroup2"});
  ExpectControls<QLineEdit>(check, {"Edit3"});
  ExpectControls<ui::CheckListBox>(check, {"CheckListBox1"});
  ExpectControls<ui::StringGrid>(check, {"StringGrid7"});
  ExpectControls<QLabel>(check, {"Label36", "Label13", "Label12", "Label37"});
  ExpectControls<QListWidget>(check, {"ListBox2"});
  ExpectControls<QCheckBox>(check, {"CheckBox1"});
  ExpectControls<QPlainTextEdit>(check, {"Memo2", "Memo3"});

  // Index 4 is TabSheet4, since TabSheet6 takes index 3.
  ExpectControls<ui::StringGrid>(pages->widget(4), {"StringGrid0", "StringGrid1", "StringGrid2",
                                                    "StringGrid3", "StringGrid4", "StringGrid6"});
  QWidget* hidden = pages->widget(5);
  ExpectControls<QPlainTextEdit>(hidden, {"Memo1"});
  ExpectControls<QLabel>(hidden, {"Label35"});
  ExpectControls<QPushButton>(hidden, {"Button10"});

  // The form's members are the same controls (the C++ class reaches them by name).
  EXPECT_EQ(window.form.StringGrid7, Find<ui::StringGrid>(root, u"StringGrid7"_s));
  EXPECT_EQ(window.form.L_REcnt, Find<QLabel>(root, u"L_REcnt"_s));
}

TEST(MainWindowLayout, CaptionsAreExact) {
  MainWindow window;
  QWidget* root = &window.widget;
  // The search starts at the window, so captions on pages that are not current are found too and
  // no page has to be shown first.
  ExpectCaptions(root, {
                           {"Button23", "ネリモ薬局ホームページ"},
                           {"Button15", "メモ表示"},
                           {"Button21", "説明"},
                           {"Button1", "プログラム終了"},
                           {"Button3", "レセ電算データ読込み"},
                           {"Button5", "レセデータ読込み完了"},
                           {"Button4", "読込みデータ消去"},
                           {"Button8", "加算とレセ摘要"},
                           {"Button16", "設定"},
                           {"Button12", "戻る"},
                           {"Button2", "ｍ．ｃｓｖの読込み"},
                           {"Button24", "コメントマスターの読込み"},
                           {"Button17", "診療報酬情報提供サービスダウンロードサイト"},
                           {"Button6", "設定を全て保存"},
                           {"Button22", "セット"},
                           {"Button14", "クリア"},
                           {"Button7", "設定を全てクリア"},
                           {"Button11", "戻る"},
                           {"RadioGroup1", "すべての項目のチェックを"},
                           {"RadioGroup2", "表示加算リスト"},
                           {"Button9", "対象患者抽出"},
                           {"Button18", "レセ適応欄未記入チェック"},
                           {"Button25", "必要コメント未記録チェック"},
                           {"Button19", "レセ摘要欄の文字検索"},
                           {"Button20", "患者一覧をメモに追加"},
                           {"CheckBox1", "全加算表示"},
                           {"Button13", "メモに追加"},
                           {"Button10", "レセ摘要チェッククリア"},
                           // Texts the program sets at run time start empty.
                           {"Label1", ""},
                           {"Label2", ""},
                           {"Label3", ""},
                           {"L_REcnt", ""},
                           {"Label27", ""},
                           {"Label28", ""},
                           // Start-up shows what is loaded of the comment files.
                           {"Label38", "コメントマスター：未読込み　コメント関連テーブル（調剤）：未読込み"},
                           {"Label12", ""},
                           {"Label13", ""},
                           {"Label35", ""},
                           {"Label36", ""},
                           {"Edit1", ""},
                           {"Edit3", ""},
                           {"Memo1", ""},
                           {"Memo2", ""},
                           {"Memo3", ""},
                       });
  for (const FixedText& fixed : kMainFixedTexts) {
    SCOPED_TRACE(fixed.text);
    // The expected result is just that nothing is thrown. Catching it here lets the remaining
    // texts be checked after one is missing, with the trace above naming the text.
    EXPECT_NO_THROW(
        LabelWithText(Find<QWidget>(root, Name(fixed.container)), QString::fromUtf8(fixed.text)));
  }

  // The captions needed no page to be shown, but the positions of the radio buttons compared below
  // are set by the layout once their page is current.
  window.ShowPage(2);
  struct Radio {
    const char* name;
    QStringList items;
  };
  for (const Radio& radio : {Radio{"RadioGroup1", {u"ＯＮ"_s, u"ＯＦＦ"_s}},
                             Radio{"RadioGroup2", {u"指定項目"_s, u"全項目"_s}}}) {
    SCOPED_TRACE(radio.name);
    auto* group = Find<ui::RadioGroup>(root, Name(radio.name));
    EXPECT_EQ(group->Items(), radio.items);
    EXPECT_EQ(group->Columns(), 2);
    // No item is chosen at start-up.
    EXPECT_EQ(group->ItemIndex(), -1);
    // Two columns: the items sit side by side.
    ASSERT_NE(group->Button(1), nullptr);
    EXPECT_EQ(group->Button(0)->y(), group->Button(1)->y());
    EXPECT_LT(group->Button(0)->x(), group->Button(1)->x());
  }

  for (const char* name : {"ProgressBar1", "ProgressBar2"})
    EXPECT_FALSE(Find<QProgressBar>(root, Name(name))->isTextVisible()) << name;
  auto* memo2 = Find<QPlainTextEdit>(root, u"Memo2"_s);
  EXPECT_TRUE(memo2->isReadOnly());
  // Lines are not wrapped and both scroll bars stay in place, so the area left for text does not
  // change with the length of the contents.
  EXPECT_EQ(memo2->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(Find<QPlainTextEdit>(root, u"Memo3"_s)->isReadOnly());
  EXPECT_EQ(Find<QPlainTextEdit>(root, u"Memo1"_s)->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(Find<QLabel>(root, u"Label28"_s)->wordWrap());
}

// Geometry at the designed client size, page by page.
struct Box {
  const char* name;
  int width;   // -1: not checked
  int height;  // -1: not checked
};

// Any value from 0 up is checked, so a size of 0 would be a real expectation. The row {"Edit3",
// 106, -1} fixes the width and leaves the height open. Mismatches do not stop the loop, so one run
// reports them together.
void ExpectSizes(QWidget* root, const std::vector<Box>& boxes) {
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.name);
    QWidget* control = Find<QWidget>(root, Name(box.name));
    if (box.width >= 0) {
      EXPECT_EQ(control->width(), box.width);
    }
    if (box.height >= 0) {
      EXPECT_EQ(control->height(), box.height);
    }
  }
}

TEST(MainWindowLayout, DesignedSizesHoldAtTheDesignedClientArea) {
  MainWindow window;
  QWidget* root = &window.widget;
  // The size of a widget leaves out the window frame, so this is the client area. The bar and the
  // pages below fill it: 35 + 546 = 581 pixels.
  EXPECT_EQ(root->size(), QSize(821, 581));

  // Header bar: home page button at the left; memo, help and exit at the right with 41-pixel
  // gaps.
  ExpectSizes(root, {{"Panel21", 821, 35},
                     {"Button23", 148, 33},
                     {"Button15", 55, 33},
                     {"Button21", 56, 33},
                     {"Button1", 115, 33},
                     {"PageControl1", 821, 546}});
  const QRect memo = RectIn(root, Find<QWidget>(root, u"Button15"_s));
  const QRect help = RectIn(root, Find<QWidget>(root, u"Button21"_s));
  const QRect exit = RectIn(root, Find<QWidget>(root, u"Button1"_s));
  EXPECT_LE(RectIn(root, Find<QWidget>(root, u"Button23"_s)).left(), 1);
  // Since right() is the last pixel inside, the free columns between two boxes are left - right -
  // 1. With a right edge of 154 and the next box starting at 196, columns 155 to 195 are free: 196
  // - 154 - 1 = 41.
  EXPECT_EQ(help.left() - memo.right() - 1, 41);
  EXPECT_EQ(exit.left() - help.right() - 1, 41);
  // The last column of the window is 820, so the exit button may stop one pixel short of the edge.
  // The home page button has the same tolerance at the left.
  EXPECT_GE(exit.right(), 819);

  window.ShowPage(0);
  // Panel9 takes the height that the four panels above it leave: 546 - 97 - 120 - 56 - 62 = 211.
  // When one of them changes its height, this row has to change with it.
  ExpectSizes(root, {{"Panel1", 821, 97},
                     {"Panel2", 821, 120},
                     {"Panel3", 821, 56},
                     {"Panel4", 821, 62},
                     {"Panel9", 821, 546 - 97 - 120 - 56 - 62},
                     {"Image1", 137, 25}});
  const QRect notes = RectIn(root, Find<QWidget>(root, u"Panel9"_s));
  const QRect image = RectIn(root, Find<QWidget>(root, u"Image1"_s));
  // The picture belongs in the lower right quarter of the notes: its top left corner lies beyond
  // the centre, and its far edges stop at most 10 pixels short of the panel's.
  EXPECT_GT(image.left(), notes.center().x());
  EXPECT_GT(image.top(), notes.center().y());
  EXPECT_GE(image.bottom(), notes.bottom() - 10);
  EXPECT_GE(image.right(), notes.right() - 10);

  window.ShowPage(1);
  // Panel20 and the grid share the width of the page: 200 + 621 = 821. Both are as high as
  // Panel19, 312 pixels.
  ExpectSizes(root, {{"Panel5", 821, 35},
                     {"Panel18", 821, 100},
                     {"Panel19", 821, 312},
                     {"Panel20", 200, 312},
                     {"StringGrid5", 621, 312},
                     {"Button2", 150, 25},
                     {"Button24", 150, 25}});
  // The comment files' button stands under the m.csv button, with what is loaded beside it.
  const QRect mcsv = RectIn(root, Find<QWidget>(root, u"Button2"_s));
  const QRect comments = RectIn(root, Find<QWidget>(root, u"Button24"_s));
  const QRect loaded = RectIn(root, Find<QWidget>(root, u"Label38"_s));
  EXPECT_EQ(comments.left(), mcsv.left());
  // Strictly greater than bottom() means that the two buttons share no row of pixels; they may
  // still touch. The other comparisons between neighbours work the same way.
  EXPECT_GT(comments.top(), mcsv.bottom());
  EXPECT_GT(loaded.left(), comments.right());
  EXPECT_EQ(loaded.top(), comments.top());
  EXPECT_LE(comments.bottom(), RectIn(root, Find<QWidget>(root, u"Panel18"_s)).bottom());
  const QRect keyword = RectIn(root, Find<QWidget>(root, u"Edit1"_s));
  const QRect set = RectIn(root, Find<QWidget>(root, u"Button22"_s));
  const QRect clear = RectIn(root, Find<QWidget>(root, u"Button14"_s));
  EXPECT_GT(set.left(), keyword.right());
  EXPECT_GT(clear.top(), set.bottom());

  window.ShowPage(2);
  // The parts add up to the page: heights 41 + 144 + 361 = 546, widths 224 + 597 = 821. Within the
  // lower part, the patient grid and Panel15 make 324 + 37 = 361, and Panel17 and Memo3 make 248 +
  // 113 = 361.
  ExpectSizes(root, {{"Panel10", 821, 41},
                     {"Panel11", 821, 144},
                     {"Panel12", 224, 144},
                     {"Panel24", 224, 54},
                     {"Button9", 174, 25},
                     {"Button18", 174, 25},
                     {"Button25", 174, 25},
                     {"Button19", 174, 25},
                     {"Edit3", 106, -1},
                     {"CheckListBox1", 597, 144},
                     {"Panel14", 224, 361},
                     {"StringGrid7", 224, 361 - 37},
                     {"Panel15", 224, 37},
                     {"Panel17", 597, 248},
                     {"ListBox2", 88, 248},
                     {"Button13", 75, 78},
                     {"Memo2", 597 - 88, 166},
                     {"Memo3", 597, 361 - 248}});
  // The four queries one under the other, the search box along the bottom of the query panel;
  // メモに追加 along the detail panel's right edge, Memo2 along its bottom.
  int above = RectIn(root, Find<QWidget>(root, u"Panel12"_s)).top();
  // above carries the lower edge of the previous control, starting from the panel's top, so each
  // control must begin below the one before it. Window coordinates are used because the controls
  // need not share a parent.
  for (const char* name : {"Button9", "Button18", "Button25", "Button19", "Edit3"}) {
    const QRect box = RectIn(root, Find<QWidget>(root, Name(name)));
    EXPECT_GT(box.top(), above) << name;
    above = box.bottom();
  }
  EXPECT_GT(RectIn(root, Find<QWidget>(root, u"Panel24"_s)).top(),
            RectIn(root, Find<QWidget>(root, u"Button25"_s)).bottom());
  EXPECT_EQ(RectIn(root, Find<QWidget>(root, u"Panel24"_s)).bottom(),
            RectIn(root, Find<QWidget>(root, u"Panel12"_s)).bottom());
  EXPECT_EQ(RectIn(root, Find<QWidget>(root, u"Button13"_s)).right(), 820);
  EXPECT_EQ(RectIn(root, Find<QWidget>(root, u"Memo2"_s)).bottom(),
            RectIn(root, Find<QWidget>(root, u"Panel17"_s)).bottom());
  // Label13, Label12 and CheckBox1 stand one under the other above Memo2.
  const QRect heading = RectIn(root, Find<QWidget>(root, u"Label13"_s));
  const QRect institution = RectIn(root, Find<QWidget>(root, u"Label12"_s));
  const QRect allCodes = RectIn(root, Find<QWidget>(root, u"CheckBox1"_s));
  EXPECT_LT(heading.bottom(), institution.top());
  EXPECT_LT(institution.bottom(), allCodes.top());
  EXPECT_LT(allCodes.bottom(), RectIn(root, Find<QWidget>(root, u"Memo2"_s)).top());
}

// Maximised or enlarged, the grids and lists show more rows; back at the designed size every
// control is where it was designed.
TEST(MainWindowLayout, GridsAndListsGrowWithTheWindow) {
  MainWindow window;
  QWidget* root = &window.widget;
  // The growth is 479 pixels in width and 159 in height. The expectations below add it to the
  // designed sizes, which shows which parts take the extra room and which stay as they were.
  const int wider = 1300 - 821;
  const int taller = 740 - 581;
  window.widget.resize(1300, 740);
  Settle();
  window.ShowPage(1);
  // The new width goes to the grid alone: 621 + 479 = 1100, which leaves 200 pixels for Panel20 as
  // before. The height becomes 312 + 159 = 471.
  ExpectSizes(root, {{"Panel19", 1300, 312 + taller}, {"StringGrid5", 621 + wider, 312 + taller}});
  window.ShowPage(2);
  QWidget* band = Find<QWidget>(root, u"Panel11"_s);
  QWidget* lower = Find<QWidget>(root, u"Panel13"_s);
  // How the two bands divide the extra height is left open. Their sum is fixed at 144 + 361 + 159
  // = 664 and both must grow; the sizes below are then derived from the heights they really got.
  EXPECT_EQ(band->height() + lower->height(), 144 + 361 + taller);
  EXPECT_GT(band->height(), 144);
  EXPECT_GT(lower->height(), 361);
  // The patient grid keeps its width of 224 and Memo2 its height of 166. Memo2 becomes 597 + 479 -
  // 88 = 988 pixels wide, and Memo3 takes the lower band's height less the 248 above it.
  ExpectSizes(root, {{"CheckListBox1", 597 + wider, band->height()},
                     {"StringGrid7", 224, lower->height() - 37},
                     {"Memo2", 597 + wider - 88, 166},
                     {"Memo3", 597 + wider, lower->height() - 248}});
  EXPECT_EQ(RectIn(root, Find<QWidget>(root, u"Panel24"_s)).bottom(),
            RectIn(root, Find<QWidget>(root, u"Panel12"_s)).bottom());

  // The check page is still current here, so it is resized while visible, and the exact designed
  // sizes must come back. The settings page is hidden during this resize and takes its size when
  // it is shown further down.
  window.widget.resize(821, 581);
  Settle();
  ExpectSizes(root, {{"Panel11", 821, 144},
                     {"CheckListBox1", 597, 144},
                     {"StringGrid7", 224, 361 - 37},
                     {"Memo3", 597, 361 - 248},
                     {"Panel24", 224, 54}});
  EXPECT_EQ(RectIn(root, Find<QWidget>(root, u"Panel24"_s)).bottom(),
            RectIn(root, Find<QWidget>(root, u"Panel12"_s)).bottom());
  window.ShowPage(1);
  ExpectSizes(root, {{"Panel19", 821, 312}, {"StringGrid5", 621, 312}});
}

// Background colours and text colours as the pharmacist sees them (sampled from the grab, so
// a colour that cascades into the wrong control or is lost shows).
struct Fill {
  const char* panel;
  QPoint at;  // negative coordinates count from the right/bottom edge
  const char* color;
};

QColor Sample(const QImage& image, QWidget* root, QWidget* panel, QPoint at) {
  // A negative coordinate is added to the panel's size: x = -3 on a panel 821 pixels wide becomes
  // 818, the third column from the right. Zero and above count from the left or top.
  if (at.x() < 0) at.setX(panel->width() + at.x());
  if (at.y() < 0) at.setY(panel->height() + at.y());
  // The image must be a grab of root, with one image pixel to a widget pixel, since the mapped
  // point is used directly as a pixel position.
  return image.pixelColor(panel->mapTo(root, at));
}

enum class Ink { Blue, Red, Green, Black };

// Whether the grab of a label holds text drawn in the given colour.
bool HasInk(QWidget* label, Ink ink) {
  // The label is drawn by itself, so text of neighbouring controls cannot be counted.
  const QImage image = label->grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Only pixels close to the full ink colour count; the paler ones at the smoothed edges of
      // the strokes fail the limits of 60. Green has a lower limit than blue and red, so that a
      // dark green such as #008000, whose green channel is 128, is accepted.
      const bool match = ink == Ink::Blue    ? c.blue() > 200 && c.red() < 60 && c.green() < 60
                         : ink == Ink::Red   ? c.red() > 200 && c.green() < 60 && c.blue() < 60
                         : ink == Ink::Green ? c.green() > 90 && c.red() < 60 && c.blue() < 60
                                             : c.red() < 60 && c.green() < 60 && c.blue() < 60;
      if (match) ++count;
    }
  // A handful of matching pixels does not count as text; a title in the right colour has to give
  // at least ten.
  return count >= 10;
}

TEST(MainWindowLayout, ColoursAreThoseOfTheDesign) {
  MainWindow window;
  QWidget* root = &window.widget;
  struct PageFills {
    int page;
    std::vector<Fill> fills;
  };
  // Most points lie three pixels inside a corner, where the panel's own background shows instead
  // of a child control. A layout change that puts a control over such a point makes the sample
  // fail although the colour is right.
  const std::vector<PageFills> pages = {
      {0,
       {{"Panel21", {400, 17}, "#E6E6FF"},
        {"Panel1", {-3, -3}, "#D2FFDE"},
        {"Panel2", {-3, 3}, "#FFEBE1"},
        {"Panel3", {-3, -3}, "#FFFFDD"},
        {"Panel4", {-3, -3}, "#FFF4FF"},
        {"Panel9", {3, -3}, "#FFFFFF"}}},
      {1,
       {{"Panel5", {-3, -3}, "#E1FFE9"},
        {"Panel18", {-3, -3}, "#FFF4FF"},
        {"Panel20", {3, 268}, "#FFFFFF"}}},
      {2,
       {{"Panel10", {-3, -3}, "#E1FFE9"},
        {"Panel12", {3, 3}, "#F0F0F0"},
        {"Panel24", {10, 40}, "#FFFFFF"}}},
  };
  for (const PageFills& page : pages) {
    window.ShowPage(page.page);
    // One grab per page, taken after the page is shown, serves the panels and the buttons alike.
    const QImage image = root->grab().toImage();
    for (const Fill& fill : page.fills) {
      SCOPED_TRACE(fill.panel);
      QWidget* panel = Find<QWidget>(root, Name(fill.panel));
      // HexRgb gives lower-case digits, while the table is written in upper case.
      EXPECT_EQ(Sample(image, root, panel, fill.at).name(QColor::HexRgb).toUpper(),
                QString::fromUtf8(fill.color));
    }
    // Panel colours stay on the panels: buttons keep the style's own grey face, untinted.
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
      // A button on a page that is not current would map to a point where the grab shows something
      // else.
      if (!button->isVisible()) continue;
      // Four pixels in from the left edge at half height: past the frame, and beside a centred
      // caption.
      const QColor face = Sample(image, root, button, {4, button->height() / 2});
      // The spread between the largest and smallest channel measures the tint: a pure grey gives
      // 0. Even the palest panel colour, #FFF4FF, gives 255 - 244 = 11, well over the 4 allowed,
      // so a panel colour that spreads to its buttons is noticed.
      const int tint = std::max({face.red(), face.green(), face.blue()}) -
                       std::min({face.red(), face.green(), face.blue()});
      EXPECT_LE(tint, 4) << button->objectName().toStdString() << " " << face.name().toStdString();
    }
  }

  struct Colour {
    int page;
    const char* text;
    Ink ink;
  };
  const std::vector<Colour> colours = {
      {0, "現在読み込まれているレセ電算データ", Ink::Blue},
      {0, "レセ電算データ（RECEIPTY.CYO）の読込み", Ink::Blue},
      {0, "データチェック", Ink::Blue},
      {0, "複数ある場合は、全てを読み込んでから完了ボタンを押してください。", Ink::Green},
      {0, "【注意事項】", Ink::Red},
      {0, kNoticeData, Ink::Black},
      {0, kEraNote, Ink::Black},
      {1, "加算マスター（調剤行為マスター）の読込み", Ink::Blue},
      {1, "【必須】", Ink::Red},
      {1,
       "調剤報酬改訂時に加算コードの読込みをします。一度読み込めば、報酬改訂で加算が変更されるまで"
       "読"
       "込みなおす必要はありません。",
       Ink::Red},
      {1, "レセ摘要をチェックする加算", Ink::Blue},
      {2, "検索文字：", Ink::Black},
  };
  // The label is looked up in the whole window by its text. One that is not found throws, which
  // ends the test here instead of going on to the next row.
  for (const Colour& colour : colours) {
    SCOPED_TRACE(colour.text);
    window.ShowPage(colour.page);
    EXPECT_TRUE(HasInk(LabelWithText(root, QString::fromUtf8(colour.text)), colour.ink));
  }

  // Titles: bold 13 pixels; the patient heading likewise; the institution bold 11 pixels.
  for (const char* name : {"Label13", "Label12"}) {
    auto* label = Find<QLabel>(root, Name(name));
    // Fonts from a style sheet are set when a widget is polished, which may not have happened on a
    // page not yet shown. Without this call, font() could still give the inherited font.
    label->ensurePolished();
    EXPECT_TRUE(label->font().bold()) << name;
  }
  // pixelSize() is -1 for a font whose size was set in points, so this also checks that the size
  // is given in pixels.
  EXPECT_EQ(Find<QLabel>(root, u"Label13"_s)->font().pixelSize(), 13);
  EXPECT_EQ(Find<QLabel>(root, u"Label12"_s)->font().pixelSize(), 11);
  for (const char* name : {"CheckListBox1", "ListBox2", "Memo2", "Memo3"}) {
    auto* control = Find<QWidget>(root, Name(name));
    control->ensurePolished();
    EXPECT_EQ(control->font().pixelSize(), 13) << name;
  }
  auto* patients = Find<QWidget>(root, u"StringGrid7"_s);
  patients->ensurePolished();
  EXPECT_EQ(patients->font().pixelSize(), 12);
}

// The Japanese captions are drawn with a font that has their glyphs (not boxes), also where a
// style sheet changed the size or weight.
TEST(MainWindowLayout, JapaneseCaptionsRenderAsGlyphs) {
  MainWindow window;
  QWidget* root = &window.widget;
  struct GlyphSample {
    int page;
    const char* name;
    int expectedSize;
  };
  const std::vector<GlyphSample> samples = {
      {0, "Button23", 11},    {0, "Label4", 13},    {0, "Label8", 11},  {0, "Label17", 13},
      {0, "Label18", 11},     {1, "Button17", 11},  {1, "Label25", 11}, {2, "Button18", 11},
      {2, "RadioGroup2", 11}, {2, "CheckBox1", 11},
  };
  for (const auto& [page, name, expectedSize] : samples) {
    SCOPED_TRACE(name);
    window.ShowPage(page);
    QWidget* control = Find<QWidget>(root, Name(name));
    control->ensurePolished();
    const QFont font = control->font();
    // QFontInfo tells which font was really matched, while QFont would just repeat the family
    // asked for. A fallback without Japanese glyphs shows up here.
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family.contains(u"CJK"_s)) << family.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese));
    EXPECT_EQ(font.pixelSize(), expectedSize);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    const QString caption = CaptionOf(control);
    // Without a caption the loop over its characters would check nothing and pass.
    ASSERT_FALSE(caption.isEmpty());
    // The check goes by single QChar, which suits captions whose characters take one UTF-16 unit
    // each.
    for (QChar ch : caption) EXPECT_TRUE(raw.supportsCharacter(ch)) << QString(ch).toStdString();
    // Something is drawn: more than one colour in the control's grab.
    const QImage image = control->grab().toImage();
    // The corner pixel is the reference, and pixels of another colour are counted. A control drawn
    // in one flat colour gives 0.
    const QRgb background = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != background) ++ink;
    EXPECT_GT(ink, 20);
  }
}

TEST(MemoWindowLayout, ControlsCaptionsAndSizes) {
  MemoWindow window;
  QWidget* root = &window.widget;
  EXPECT_EQ(root->objectName(), u"Form2"_s);
  EXPECT_EQ(root->windowTitle(), u"メモ"_s);
  EXPECT_EQ(root->size(), QSize(686, 491));

  auto* pages = Find<QStackedWidget>(root, u"PageControl1"_s);
  // A fatal check, because widget(1) would be null with fewer pages and is used right after.
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->widget(0)->objectName(), u"TabSheet1"_s);
  EXPECT_EQ(pages->widget(1)->objectName(), u"TabSheet2"_s);
  EXPECT_EQ(pages->currentIndex(), 0);
  // The two pages are searched apart: the memo and its bar must be on the first one, and Label1 on
  // the second.
  ExpectControls<QFrame>(pages->widget(0),
                         {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6"});
  ExpectControls<QPushButton>(pages->widget(0), {"Button1", "Button2", "Button3", "Button4",
                                                 "Button5", "Button6", "Button7"});
  ExpectControls<ui::RichEdit>(pages->widget(0), {"RichEdit1"});
  ExpectControls<QLabel>(pages->widget(1), {"Label1"});

  ExpectCaptions(root, {{"Button1", "メモを閉じる"},
                        {"Button7", "メモをクリア"},
                        {"Button6", "先頭"},
                        {"Button5", "最後"},
                        {"Button4", "ｒｔｆファイル出力"},
                        {"Button3", "プリンター設定"},
                        {"Button2", "印刷"},
                        {"Label1", ""}});

  // The bar: メモを閉じる at the left; the rest packed against the right edge, left to right,
  // with the gap panels between them.
  ExpectSizes(root, {{"Panel1", 686, 33}, {"Button1", 88, 33}, {"RichEdit1", 686, 491 - 33}});
  // Listed from left to right. The widths are used twice: for the size check, and to work out each
  // left edge in the loop below.
  const std::vector<Box> right = {{"Button7", 75, 33}, {"Panel6", 20, -1},  {"Button6", 38, 33},
                                  {"Panel5", 10, -1},  {"Button5", 38, 33}, {"Panel4", 20, -1},
                                  {"Button4", 92, 33}, {"Panel3", 20, -1},  {"Button3", 98, 33},
                                  {"Panel2", 20, -1},  {"Button2", 75, 33}};
  ExpectSizes(root, right);
  EXPECT_EQ(RectIn(root, Find<QWidget>(root, u"Button1"_s)).left(), 0);
  // Walking back from the right edge, x becomes the left edge that each control must have if there
  // are no spaces between them: Button2 at 686 - 75 = 611, Panel2 at 591, Button3 at 493, and so
  // on to Button7 at 180.
  int x = 686;
  for (auto it = right.rbegin(); it != right.rend(); ++it) {
    SCOPED_TRACE(it->name);
    x -= it->width;
    EXPECT_EQ(RectIn(root, Find<QWidget>(root, Name(it->name))).left(), x);
  }
  for (const char* gap : {"Panel2", "Panel3", "Panel4", "Panel5", "Panel6"}) {
    auto* panel = Find<QFrame>(root, Name(gap));
    EXPECT_EQ(panel->frameShape(), QFrame::NoFrame) << gap;
    // children() holds child objects of every kind, so a layout inside a gap panel would fail this
    // as well as a widget.
    EXPECT_TRUE(panel->children().isEmpty()) << gap;
  }
  auto* memo = Find<ui::RichEdit>(root, u"RichEdit1"_s);
  // Text wraps at the width of the view, and with this bar in place that width stays the same when
  // the memo grows past one screen.
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(memo->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_TRUE(memo->acceptRichText());
  memo->ensurePolished();
  EXPECT_EQ(memo->font().pixelSize(), 13);

  const QImage image = root->grab().toImage();
  // The point lies in the free stretch of the bar: Button1 ends at 88 and Button7 begins at 180,
  // so x = 130 shows the panel itself.
  EXPECT_EQ(Sample(image, root, Find<QWidget>(root, u"Panel1"_s), {130, 16}), QColor(Qt::white));
}

// Every fixed caption fits its control: a button's text inside its frame, a label's text (or,
// wrapped, its lines) inside the label.
void ExpectCaptionsFit(QWidget* page) {
  for (QPushButton* button : page->findChildren<QPushButton*>()) {
    SCOPED_TRACE(button->objectName().toStdString());
    button->ensurePolished();
    // One pixel on either side is left for the button's frame. The page must have been shown
    // before, since the width is the one its layout gave it.
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 2);
  }
  for (QLabel* label : page->findChildren<QLabel*>()) {
    // Labels filled at run time are still empty here and have no caption to measure.
    if (label->text().isEmpty()) continue;
    SCOPED_TRACE(label->text().toStdString());
    label->ensurePolished();
    // A wrapped text is wider than its label on purpose, so its height at the present width is
    // compared instead. For a single line both the width and the line height have to fit.
    if (label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height());
    } else {
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
      EXPECT_LE(QFontMetrics(label->font()).height(), label->height());
    }
  }
}

TEST(WindowLayout, FixedCaptionsFitTheirControls) {
  MainWindow main;
  // The bar is not part of any page, so the loop over the pages would not reach it.
  QWidget* header = Find<QWidget>(&main.widget, u"Panel21"_s);
  ExpectCaptionsFit(header);
  for (int page : {0, 1, 2}) {
    SCOPED_TRACE(page);
    main.ShowPage(page);
    ExpectCaptionsFit(Find<QStackedWidget>(&main.widget, u"PageControl1"_s)->widget(page));
  }
  MemoWindow memo;
  // The second page of the memo window is never made current here; its Label1 is empty and is
  // skipped.
  ExpectCaptionsFit(&memo.widget);
}

// Sample contents, so that the screenshots show the pages as in use.
void FillSamples(TForm1& form) {
  // The controls are filled directly, so no data files are needed in the program folder.
  form.Label1->setText(u"ネリモ薬局"_s);
  form.Label2->setText(u"50604"_s);
  form.Label3->setText(u"2024/07/01_09:05:07"_s);
  form.L_REcnt->setText(u"1234"_s);
  form.ListBox1->addItems({u"社保 50604"_s, u"国保 50604"_s});
  form.Label27->setText(u"450000870"_s);
  form.Label28->setText(u"かかりつけ薬剤師指導料（長い名称の場合の折り返し表示）"_s);
  form.Edit1->setText(u"同意"_s);
  form.CheckListBox1->SetItems({u"450000870　かかりつけ薬剤師指導料  【同意】"_s,
                                u"430004770　重複投薬・相互作用等防止加算 "_s});
  // The items must be set first: index 0 exists only after SetItems.
  form.CheckListBox1->SetChecked(0, true);
  form.Label36->setText(u"12件"_s);
  form.ListBox2->addItems({u"1"_s, u"15"_s});
  form.Label13->setText(u"見本　花子 (S45.06.01)"_s);
  form.Label12->setText(u"見本クリニック"_s);
  form.Memo2->setPlainText(u"【2調剤料加算】\n1日：450000870 かかりつけ薬剤師指導料"_s);
  form.Memo3->setPlainText(u"かかりつけ薬剤師の同意取得 2024/06/01"_s);
  form.Edit3->setText(u"同意"_s);
  form.RadioGroup2->SetItemIndex(0);
  form.RadioGroup1->SetItemIndex(1);
}

TEST(WindowScreenshots, EveryShownPageIsSavedAsAPicture) {
  const QString folder = QString::fromUtf8(TREMOA_SCREENSHOT_DIR);
  // mkpath also creates missing parent folders and succeeds when the folder is already there, so
  // repeated runs write over the same pictures.
  ASSERT_TRUE(QDir().mkpath(folder));

  MainWindow main;
  FillSamples(main.form);
  const std::vector<std::pair<int, QString>> pages = {
      {0, u"main_home.png"_s}, {1, u"main_settings.png"_s}, {2, u"main_check.png"_s}};
  for (const auto& [page, file] : pages) {
    SCOPED_TRACE(file.toStdString());
    main.ShowPage(page);
    const QImage image = main.widget.grab().toImage();
    EXPECT_EQ(image.size(), QSize(821, 581));
    const QString path = folder + u"/"_s + file;
    // The picture format follows from the file's suffix. A picture that cannot be written ends the
    // test.
    ASSERT_TRUE(image.save(path));
    // Reading the file back proves that it holds a whole picture: an image that fails to load is
    // null and has size 0 by 0.
    EXPECT_EQ(QImage(path).size(), image.size());
  }

  MemoWindow memo;
  // The memo is filled as plain text, with each \n starting a new paragraph.
  memo.form.RichEdit1->setPlainText(
      u"2024/07/01_09:05:07\n見本　花子 (S45.06.01)\n見本クリニック"_s);
  const QImage image = memo.widget.grab().toImage();
  EXPECT_EQ(image.size(), QSize(686, 491));
  const QString path = folder + u"/memo.png"_s;
  ASSERT_TRUE(image.save(path));
  EXPECT_EQ(QImage(path).size(), image.size());
}

}  // namespace
