/*
 * Checks the line-based text file classes on real files in a temporary folder: decoding and
 * splitting code page 932 text, writing a new file that appears on commit, and appending to an
 * existing one. The reader tests compare lines or raw bytes with what was put in the file. The
 * writer and appender tests go the other way and read the bytes back after Commit, Close or
 * destruction. Each test makes its own folder, so no file carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "support/TempFolder.h"
#include "support/Texts.h"
#include "tables/AppError.h"
#include "tables/Cp932.h"
#include "tables/TextFile.h"

using namespace tables;
using testing_support::TempProgramFolder;

namespace {

// Asks AtEnd before each read, so an empty file gives an empty list. ReadLine at the end returns
// an empty string just as it does for an empty line, so its result cannot end the loop.
QStringList ReadAll(const QString& path) {
  TextReader reader(path);
  QStringList lines;
  while (!reader.AtEnd()) lines.append(reader.ReadLine());
  return lines;
}


}  // namespace

TEST(TextReader, LineRules) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList lines;
  };
  // In a\rb\r\nc\r the first CR vanishes and the line runs on to the LF, giving ab; the last CR
  // vanishes too and starts no third line. Literals are split after \x1A because the hex escape
  // would take a following c or d as another digit. Among the invalid bytes, 81 20 gives one
  // U+FFFD and keeps the space, while the pair 85 40 gives one in all.
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {U("a"), U("b")}},
      {"LF alone", "a\nb\n", {U("a"), U("b")}},
      {"last line without line end", "a\r\nb", {U("a"), U("b")}},
      {"empty lines kept", "\r\n\r\nx\r\n", {U(""), U(""), U("x")}},
      {"lone CR dropped, line goes on", "a\rb\r\nc\r", {U("ab"), U("c")}},
      {"CR before CR LF dropped", "a\r\r\nb", {U("a"), U("b")}},
      {"Ctrl+Z ends the file mid-line",
       "ab\x1A"
       "cd\r\nef\r\n",
       {U("ab")}},
      {"Ctrl+Z where a line begins",
       "ab\r\n\x1A"
       "cd\r\n",
       {U("ab")}},
      {"Ctrl+Z first",
       "\x1A"
       "ab\r\n",
       {}},
      {"invalid bytes",
       "\x81\x20x\r\n\x82\r\n\x85\x40",
       {U("\xEF\xBF\xBD x"), U("\xEF\xBF\xBD"), U("\xEF\xBF\xBD")}},
  };
  TempProgramFolder folder;
  for (const Case& c : cases) {
    folder.Write(QStringLiteral("f.txt"), c.bytes);
    EXPECT_EQ(ReadAll(folder.PathOf(QStringLiteral("f.txt"))), c.lines) << c.name;
  }
}

TEST(TextReader, EmptyFileReadsAsOneEmptyLineAndReadingAtTheEndGivesEmptyLines) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("e.txt"), "");
  TextReader reader(folder.PathOf(QStringLiteral("e.txt")));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), QString());
  // A read at the end still counts as a line, so one call on an empty file brings the number to 1.
  EXPECT_EQ(reader.LineNumber(), 1);
  EXPECT_TRUE(reader.AtEnd());

  folder.Write(QStringLiteral("one.txt"), "abc");
  TextReader one(folder.PathOf(QStringLiteral("one.txt")));
  EXPECT_FALSE(one.AtEnd());
  EXPECT_EQ(one.ReadLine(), QStringLiteral("abc"));
  EXPECT_TRUE(one.AtEnd());
  EXPECT_EQ(one.ReadLine(), QString());
}

TEST(TextReader, DecodesWithWindowsMapping) {
  TempProgramFolder folder;
  // 髙 FB FC, 﨑 FA B1, their NEC-selected forms EE E0 and ED 95, ～ 81 60, － 81 7C, ① ㈱ ｶﾞ.
  folder.Write(QStringLiteral("k.txt"),
               "\xFB\xFC\xFA\xB1|\xEE\xE0\xED\x95|\x81\x60\x81\x7C|\x87\x40\x87\x8A\xB6\xDE\r\n");
  TextReader reader(folder.PathOf(QStringLiteral("k.txt")));
  // The kanji on the two sides of the first bar come from different byte pairs, so decoding and
  // encoding again need not return the original bytes.
  EXPECT_EQ(reader.ReadLine(), U("髙﨑|髙﨑|～－|①㈱ｶﾞ"));
}

TEST(TextReader, ReadLineBytesGivesRawBytesWithoutLineEndOrCR) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("r.txt"), "\x82\xA0x\ry\r\nz");
  TextReader reader(folder.PathOf(QStringLiteral("r.txt")));
  // The CR between x and y is taken out of the middle, so the result is not a plain slice of the
  // file.
  EXPECT_EQ(reader.ReadLineBytes().toByteArray(), QByteArray("\x82\xA0xy"));
  EXPECT_EQ(reader.ReadLineBytes().toByteArray(), QByteArray("z"));
  EXPECT_EQ(reader.LineNumber(), 2);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReader, LongLinesAndManyLinesAcrossBufferBoundaries) {
  TempProgramFolder folder;
  // Lines of many lengths, CR LF and lone CRs falling anywhere in the file, one line of
  // several megabytes, and Ctrl+Z far into the file.
  QByteArray bytes;
  QStringList expected;
  for (int i = 0; i < 60000; ++i) {
    // Lengths cycle so that line ends shift against any block size: i = 98 gives one letter and
    // the number, u98.
    QByteArray line(i % 97, char('a' + i % 26));
    line += QByteArray::number(i);
    if (i % 13 == 0) line += "\x82\xA0";  // あ
    bytes += line;
    bytes += (i % 7 == 0) ? "\r\n" : "\n";
    if (i % 11 == 0) {  // a lone CR is dropped
      // Puts the CR before the last byte of the line's content. For i = 143, a multiple of both 11
      // and 13, that is between 82 and A0, so the reader must drop CRs before it decodes. The
      // expected text is built from line, which never gets the CR.
      bytes.insert(bytes.size() - (i % 7 == 0 ? 2 : 1) - 1, '\r');
    }
    QString text = QString::fromLatin1(line.left(line.size() - (i % 13 == 0 ? 2 : 0)));
    if (i % 13 == 0) text += U("あ");
    expected.append(text);
  }
  const QByteArray huge(3 * 1024 * 1024 + 17, 'Z');
  bytes += huge + "\r\nlast";
  expected.append(QString::fromLatin1(huge));
  expected.append(QStringLiteral("last"));
  bytes +=
      "\x1A"
      "never\r\n";
  folder.Write(QStringLiteral("big.txt"), bytes);

  const QStringList lines = ReadAll(folder.PathOf(QStringLiteral("big.txt")));
  ASSERT_EQ(lines.size(), expected.size());
  for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST(TextReader, MissingFileCannotBeOpened) {
  TempProgramFolder folder;
  try {
    TextReader reader(folder.PathOf(QStringLiteral("none.txt")));
    // Reached only if the constructor does not throw; FAIL returns from the test, so the handler
    // below cannot hide it.
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Message(),
              U("ファイル %1 を開けません。").arg(folder.PathOf(QStringLiteral("none.txt"))));
  }
}

TEST(TextFileWriter, WritesCodePage932WithCrLfAndPermissions) {
  TempProgramFolder folder;
  {
    TextFileWriter writer(folder.PathOf(QStringLiteral("w.txt")), FileMode::Private);
    writer.WriteRawLine(cp932::Encode(U("髙﨑～－①㈱ｶﾞ")));
    writer.WriteRawLine(cp932::Encode(QString()));
    writer.WriteRawLine(cp932::Encode(U("é😀x")));  // not in the code page: one '?' each
    writer.WriteRawLine("\x82\xA0");
    writer.Commit();
  }
  EXPECT_EQ(folder.Read(QStringLiteral("w.txt")),
            QByteArray("\xFB\xFC\xFA\xB1\x81\x60\x81\x7C\x87\x40\x87\x8A\xB6\xDE\r\n"
                       "\r\n"
                       "??x\r\n"
                       "\x82\xA0\r\n"));
  EXPECT_EQ(folder.Mode(QStringLiteral("w.txt")), 0600);

  TextFileWriter normal(folder.PathOf(QStringLiteral("n.txt")));
  normal.WriteRawLine("x");
  normal.Commit();
  EXPECT_EQ(folder.Mode(QStringLiteral("n.txt")), 0644);
}

TEST(TextFileWriter, OldFileStaysWholeUntilCommitAndNoTemporaryFileRemains) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("t.txt"), "old\r\n");
  // The throw destroys the writer without a Commit, which must discard the new line and leave the
  // old file in place.
  try {
    TextFileWriter writer(folder.PathOf(QStringLiteral("t.txt")));
    writer.WriteRawLine("new");
    EXPECT_EQ(folder.Read(QStringLiteral("t.txt")), QByteArray("old\r\n"));
    throw AppError(QStringLiteral("stopped"));
  } catch (const AppError&) {
  }
  EXPECT_EQ(folder.Read(QStringLiteral("t.txt")), QByteArray("old\r\n"));
  // QDir::Hidden makes a leftover temporary file show up even if its name begins with a dot.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("t.txt")});
}

TEST(TextFileWriter, FolderThatIsAFileCannotBeWritten) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("plain"), "x");
  const QString path = folder.PathOf(QStringLiteral("plain/t.txt"));
  try {
    TextFileWriter writer(path);
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Message(), U("ファイル %1 に書き込めません。").arg(path));
  }
}

TEST(TextAppender, LinesLongerThanABlockKeepTheirPlaceAmongTheLines) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("a.txt"), "old\r\n");
  const QByteArray big = QByteArray("x,").repeated(700 * 1024);  // over a megabyte
  {
    TextAppender appender(folder.PathOf(QStringLiteral("a.txt")));
    // This short line must reach the file ahead of the big one, even if it is still held in memory
    // when the big one arrives.
    appender.WriteRawLine("a");
    appender.WriteRawLine(big);
    appender.WriteRawLine("b");
    appender.WriteRawLine("c");
    appender.Close();
  }
  EXPECT_EQ(folder.Read(QStringLiteral("a.txt")), "old\r\na\r\n" + big + "\r\nb\r\nc\r\n");
}

TEST(TextAppender, AppendsAfterCuttingCtrlZAmongTheLast128Bytes) {
  struct Case {
    const char* name;
    QByteArray before;
    QByteArray after;
  };
  // The file is 2 + 130 + 2 = 134 bytes long, so its last 128 bytes begin at offset 6 and the
  // Ctrl+Z at offset 1 lies outside them.
  const QByteArray far = "a\x1A" + QByteArray(130, 'b') + "\r\n";
  const Case cases[] = {
      {"plain", "x\r\n", "x\r\nn\x82\xA0\r\n"},
      {"empty", "", "n\x82\xA0\r\n"},
      {"Ctrl+Z at the end", "x\r\n\x1A", "x\r\nn\x82\xA0\r\n"},
      {"first Ctrl+Z of the tail", "x\r\n\x1Ay\x1Az", "x\r\nn\x82\xA0\r\n"},
      {"Ctrl+Z before the last 128 bytes stays", far, far + "n\x82\xA0\r\n"},
  };
  TempProgramFolder folder;
  for (const Case& c : cases) {
    folder.Write(QStringLiteral("a.txt"), c.before);
    TextAppender appender(folder.PathOf(QStringLiteral("a.txt")));
    appender.WriteRawLine(cp932::Encode(U("nあ")));
    appender.Close();
    EXPECT_EQ(folder.Read(QStringLiteral("a.txt")), c.after) << c.name;
  }
}

TEST(TextAppender, MissingFileIsAnErrorAndIsNotCreated) {
  TempProgramFolder folder;
  const QString path = folder.PathOf(QStringLiteral("none.txt"));
  // The appender needs an existing file, unlike the writer, which makes w.txt and n.txt above.
  EXPECT_THROW(TextAppender appender(path), AppError);
  EXPECT_FALSE(folder.Exists(QStringLiteral("none.txt")));
}

TEST(TextAppender, DestructorWritesPendingLines) {
  TempProgramFolder folder;
  folder.Write(QStringLiteral("a.txt"), "");
  {
    TextAppender appender(folder.PathOf(QStringLiteral("a.txt")));
    // No Close follows, so only the destructor can bring this line to the file.
    appender.WriteRawLine("r");
  }
  EXPECT_EQ(folder.Read(QStringLiteral("a.txt")), QByteArray("r\r\n"));
}
