/*
 * Checks the ui::RichEdit box from the outside: how appended text turns into lines, how the box is
 * set up, and how memo files are loaded and saved. The tests create their own boxes and, where
 * files are involved, a TempProgramFolder, so they share no state and need no order. Contents are
 * compared through PlainText(), which puts "\n" between lines. Failures of loading and saving
 * arrive as tables::AppError, and the tests then check that the previous content or file has
 * survived.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <csignal>

#include "support/Texts.h"
#include "support/WriteLimit.h"
#include "support/TempFolder.h"
#include "tables/AppError.h"
#include "ui/RichEdit.h"

using namespace Qt::Literals::StringLiterals;
using testing_support::TempProgramFolder;

namespace {

struct AppendCase {
  QString before;  // the box's plain text, "\n" between lines
  QString text;    // the appended text
  // The expected PlainText(). "abc" plus "x" gives "abc\nx\n": the open line is closed first, then
  // the text is added with a line break of its own.
  QString after;
};

TEST(RichEdit, AppendedTextBecomesNewLines) {
  const AppendCase cases[] = {
      {u""_s, u"a"_s, u"a\n"_s},
      {u""_s, u"a\r\nb"_s, u"a\nb\n"_s},
      // A text ending with a line break leaves one empty line after it.
      {u""_s, u"a\r\n"_s, u"a\n\n"_s},
      {u""_s, u"a\r\n\r\n"_s, u"a\n\n\n"_s},
      // An empty text adds one empty line.
      {u""_s, u""_s, u"\n"_s},
      {u"a\n"_s, u""_s, u"a\n\n"_s},
      {u"a\n"_s, u"b"_s, u"a\nb\n"_s},
      // Existing empty lines are kept.
      {u"a\n\n"_s, u"b"_s, u"a\n\nb\n"_s},
      {u"\n\n"_s, u"b"_s, u"\n\nb\n"_s},
      // A last line typed without a line break stays a line of its own.
      {u"abc"_s, u"x"_s, u"abc\nx\n"_s},
      {u"a\tb"_s, u"c\td"_s, u"a\tb\nc\td\n"_s},
  };
  for (const AppendCase& c : cases) {
    ui::RichEdit box;
    box.setPlainText(c.before);
    // Stops here if the starting text itself does not come back unchanged, since the result after
    // appending would then say nothing about AppendLines.
    ASSERT_EQ(box.PlainText(), c.before);
    box.AppendLines(c.text);
    EXPECT_EQ(box.PlainText(), c.after)
        << "before \"" << c.before.toStdString() << "\" text \"" << c.text.toStdString() << "\"";
  }
}

TEST(RichEdit, EntriesAppendedOneAfterAnother) {
  ui::RichEdit box;
  box.AppendLines(u"-------- 2012/06/01 9:05:03 --------"_s);
  box.AppendLines(u"【患者】山田　太郎 (S50.1.1)"_s);
  box.AppendLines(u"加算A\r\n加算B\r\n"_s);
  box.AppendLines(u"レセ摘要："_s);
  // A lone line break counts as two empty lines, so the expected text ends with three "\n": one
  // closes the heading line, two are the empty lines.
  box.AppendLines(u"\r\n"_s);
  EXPECT_EQ(box.PlainText(),
            u"-------- 2012/06/01 9:05:03 --------\n【患者】山田　太郎 (S50.1.1)\n加算A\n加算B\n\n"
            u"レセ摘要：\n\n\n"_s);
}

TEST(RichEdit, AppendedLinesArePlainAfterFormattedText) {
  TempProgramFolder folder;
  // Bold, red and 20 pt (\fs counts half points), so that any look leaking into the appended line
  // shows up below.
  folder.Write(u"メモ.rtf"_s,
               "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\b\\cf1\\fs40 bold\\par}");
  ui::RichEdit box;
  box.LoadFromFile(folder.PathOf(u"メモ.rtf"_s));
  box.AppendLines(u"plain"_s);
  EXPECT_EQ(box.PlainText(), u"bold\nplain\n"_s);
  QTextCursor cursor(box.document());
  // A cursor reports the format of the character before it. "bold" fills 0 to 3 and its line break
  // 4, so position 2 looks at "o" and position 7 at the "l" of "plain".
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  cursor.setPosition(7);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
  // The properties must be absent, not merely equal to the defaults, so that the line follows the
  // box's own colour and size.
  EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::FontPointSize));
}

TEST(RichEdit, PlainTextIsEmptyOnlyWhenTheBoxHoldsNothing) {
  ui::RichEdit box;
  EXPECT_TRUE(box.PlainText().isEmpty());
  box.AppendLines(QString());
  EXPECT_EQ(box.PlainText(), u"\n"_s);
  box.ClearAll();
  EXPECT_TRUE(box.PlainText().isEmpty());
  // Inserted directly, not through AppendLines, so no line break follows the space.
  box.insertPlainText(u" "_s);
  EXPECT_EQ(box.PlainText(), u" "_s);
  // A non-breaking space is kept as it is.
  box.ClearAll();
  // QTextDocument::toPlainText() would turn this character into an ordinary space.
  box.AppendLines(u"a\u00A0b"_s);
  EXPECT_EQ(box.PlainText(), u"a\u00A0b\n"_s);
}

TEST(RichEdit, IsSetUpAsTheMemoBox) {
  ui::RichEdit box;
  EXPECT_EQ(box.font().families(), QStringList({u"Tahoma"_s, u"Noto Sans CJK JP"_s}));
  EXPECT_EQ(box.font().pixelSize(), 13);
  EXPECT_EQ(box.document()->defaultFont().pixelSize(), 13);
  EXPECT_EQ(box.lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_NE(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(box.acceptRichText());
}

TEST(RichEdit, LoadReplacesTheContent) {
  TempProgramFolder folder;
  folder.Write(u"メモ.rtf"_s, "{\\rtf1 new\\par}");
  ui::RichEdit box;
  box.AppendLines(u"old"_s);
  box.LoadFromFile(folder.PathOf(u"メモ.rtf"_s));
  EXPECT_EQ(box.PlainText(), u"new\n"_s);
  // Undo must not bring back the content from before the load.
  EXPECT_FALSE(box.document()->isUndoAvailable());
  EXPECT_EQ(box.textCursor().position(), 0);
}

// The message of the error loading the file gives; "no error" when there is none.
QString LoadError(ui::RichEdit& box, const QString& path) {
  try {
    box.LoadFromFile(path);
  } catch (const tables::AppError& error) {
    return error.Message();
  }
  // Differs from the messages the callers expect, so a load that wrongly succeeds fails their
  // comparison.
  return u"no error"_s;
}

struct LoadCase {
  const char* what;
  QByteArray bytes;
  // The expected return value. False still goes with loaded text: the file lacked its closing
  // brace, held something that was dropped, or was not RTF.
  bool whole;
  QString text;
};

TEST(RichEdit, LoadTellsWhetherTheFileWasReadWhole) {
  const LoadCase cases[] = {
      {"RTF", "{\\rtf1 a\\par}", true, u"a\n"_s},
      {"RTF cut short", "{\\rtf1 a\\par", false, u"a\n"_s},
      {"RTF with a picture", "{\\rtf1 a{\\pict 89}\\par}", false, u"a\n"_s},
      {"an empty file", "", true, u""_s},
      {"plain text", "a\r\nb", false, u"a\nb"_s},
      {"plain white space", " ", false, u" "_s},
  };
  for (const LoadCase& c : cases) {
    TempProgramFolder folder;
    folder.Write(u"メモ.rtf"_s, c.bytes);
    ui::RichEdit box;
    EXPECT_EQ(box.LoadFromFile(folder.PathOf(u"メモ.rtf"_s)), c.whole) << c.what;
    EXPECT_EQ(box.PlainText(), c.text) << c.what;
    // The free function must give the same answer on a bare document as the box does.
    QTextDocument document;
    EXPECT_EQ(ui::LoadDocument(folder.PathOf(u"メモ.rtf"_s), document), c.whole) << c.what;
  }
}

TEST(RichEdit, ALoadedDocumentDeletesTheOneBefore) {
  TempProgramFolder folder;
  folder.Write(u"メモ.rtf"_s, "{\\rtf1 memo\\par}");
  ui::RichEdit box;
  // A QPointer turns null when its object is destroyed. No event loop runs here, so the old
  // document has to be gone by the time LoadFromFile returns.
  QPointer<QTextDocument> first = box.document();
  box.LoadFromFile(folder.PathOf(u"メモ.rtf"_s));
  QPointer<QTextDocument> second = box.document();
  EXPECT_TRUE(first.isNull());
  box.LoadFromFile(folder.PathOf(u"メモ.rtf"_s));
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(box.document()->parent(), &box);
  EXPECT_EQ(box.findChildren<QTextDocument*>().size(), 1);
  EXPECT_EQ(box.PlainText(), u"memo\n"_s);
}

TEST(RichEdit, AFileTooLargeIsRefusedUnread) {
  TempProgramFolder folder;
  const QString path = folder.PathOf(u"メモ.rtf"_s);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write("{\\rtf1 "));
    // One byte over the limit, the smallest size that must be refused. The inner scope closes the
    // file before it is loaded.
    ASSERT_TRUE(file.resize(ui::kMaxMemoFileBytes + 1));  // sparse: no disk taken
  }
  ui::RichEdit box;
  box.AppendLines(u"kept"_s);
  EXPECT_EQ(LoadError(box, path),
            u"ファイル "_s + path + u" は大きすぎるため読み込めません（256 MB まで）。"_s);
  EXPECT_EQ(box.PlainText(), u"kept\n"_s);
  EXPECT_EQ(QFileInfo(path).size(), ui::kMaxMemoFileBytes + 1);
}

TEST(RichEdit, LoadingAMissingFileFails) {
  TempProgramFolder folder;
  const QString path = folder.PathOf(u"メモ.rtf"_s);
  ui::RichEdit box;
  box.AppendLines(u"kept"_s);
  EXPECT_EQ(LoadError(box, path), tables::FileOpenError(path).Message());
  EXPECT_EQ(box.PlainText(), u"kept\n"_s);
}

TEST(RichEdit, SaveWritesAPrivateFileThatLoadsBack) {
  TempProgramFolder folder;
  // An existing file, so the save has to replace content as well as create it.
  folder.Write(u"メモ.rtf"_s, "old");
  ui::RichEdit box;
  box.AppendLines(u"【患者】山田　太郎\r\n"_s);
  box.SaveToFile(folder.PathOf(u"メモ.rtf"_s));
  EXPECT_EQ(folder.Mode(u"メモ.rtf"_s), 0600);
  EXPECT_TRUE(folder.Read(u"メモ.rtf"_s).startsWith("{\\rtf1\\ansi\\ansicpg932"));
  ui::RichEdit loaded;
  loaded.LoadFromFile(folder.PathOf(u"メモ.rtf"_s));
  // The text ended with a line break, so an empty line follows it, and both breaks must survive
  // the round trip.
  EXPECT_EQ(loaded.PlainText(), u"【患者】山田　太郎\n\n"_s);

  // An empty box saves an empty RTF document, which loads as an empty memo.
  ui::RichEdit empty;
  empty.SaveToFile(folder.PathOf(u"空.rtf"_s));
  EXPECT_TRUE(folder.Read(u"空.rtf"_s).startsWith("{\\rtf1"));
  loaded.LoadFromFile(folder.PathOf(u"空.rtf"_s));
  EXPECT_TRUE(loaded.PlainText().isEmpty());
}

TEST(RichEdit, AFailedSaveKeepsTheOldFile) {
  TempProgramFolder folder;
  const QByteArray old = "{\\rtf1 old memo\\par}";
  folder.Write(u"メモ.rtf"_s, old);
  ui::RichEdit box;
  // Each line holds four Japanese characters, written as eight bytes apiece, so 200 lines far
  // exceed the 1024 bytes allowed below.
  for (int i = 0; i < 200; ++i) box.AppendLines(u"患者の行 %1"_s.arg(i));

  // A file size limit makes the write fail, for root too.
  bool threw = false;
  QString message;
  try {
    // Lives only inside the try block, so it is destroyed before the checks that follow.
    const testing_support::WriteLimit limit(1024);
    box.SaveToFile(folder.PathOf(u"メモ.rtf"_s));
  } catch (const tables::AppError& error) {
    threw = true;
    message = error.Message();
  }

  EXPECT_TRUE(threw);
  EXPECT_EQ(message, tables::FileWriteError(folder.PathOf(u"メモ.rtf"_s)).Message());
  EXPECT_EQ(folder.Read(u"メモ.rtf"_s), old);
  // The memo must be the only file left, with no partly written one beside it.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{u"メモ.rtf"_s});

  // A folder that does not exist.
  EXPECT_THROW(box.SaveToFile(folder.PathOf(u"無い/メモ.rtf"_s)), tables::AppError);
}

}  // namespace
