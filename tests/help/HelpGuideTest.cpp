/*
 * Checks a help guide in PDF form from the outside, by running command-line PDF tools on it and
 * comparing what they print with fixed captions and with the guide's Markdown source. The TEST
 * cases read one PDF that must exist before they run, while the TEST_F cases write tiny guides
 * into a temporary folder and run the builder program on them. Each external program goes through
 * RunTool, and text reaches the checks through PdfText. The TREMOA_ macros must be defined by the
 * build, and the PDF tools must be where QProcess can find them by name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// exitCode stays -1 unless the program ran to a normal end, so a check against 0 also catches a
// program that could not start, crashed or timed out.
struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Blocks for up to two minutes (120000 ms). On failure the reason goes into err, so callers can
// print err whichever way the run went wrong.
ToolRun RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  ToolRun run;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
    run.err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// The text a reader copies or searches in the PDF.
QString PdfText(const QString& pdf) {
  // The final "-" makes pdftotext write to standard output, which RunTool captures, so no text
  // file is left behind.
  const ToolRun run =
      RunTool(QStringLiteral("pdftotext"),
              {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so need a
  // void function. After a failure the caller goes on with whatever text there is.
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  return run.out;
}

// Without white space: a caption may be broken over two lines of the page.
QString Squeezed(const QString& text) {
  QString result;
  for (const QChar c : text) {
    // isSpace also covers the full-width space U+3000 and the form feed that pdftotext puts
    // between pages.
    if (!c.isSpace()) result.append(c);
  }
  return result;
}

QString ReadUtf8(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when it goes
// out of scope, so the content is on disk before a builder run starts.
void WriteUtf8(const QString& path, const QString& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(text.toUtf8());
}

const QString kGuidePdf = QStringLiteral(TREMOA_HELP_PDF);

TEST(HelpGuide, ShowsTheProgramsCaptionsAsText) {
  const QString text = Squeezed(PdfText(kGuidePdf));
  const QStringList captions = {
      QStringLiteral("トレモア説明書"),
      QStringLiteral("現在読み込まれているレセ電算データ"),
      QStringLiteral("レセ電算データ読込み"),
      QStringLiteral("レセデータ読込み完了"),
      QStringLiteral("読込みデータ消去"),
      QStringLiteral("【注意事項】"),
      QStringLiteral("ｍ．ｃｓｖの読込み"),
      QStringLiteral("設定を全て保存"),
      QStringLiteral("設定を全てクリア"),
      QStringLiteral("レセ摘要キーワード："),
      QStringLiteral("対象患者抽出"),
      QStringLiteral("レセ適応欄未記入チェック"),
      QStringLiteral("レセ摘要欄の文字検索"),
      QStringLiteral("必要コメント未記録チェック"),
      QStringLiteral("コメントマスターの読込み"),
      QStringLiteral("【必要なコメント】"),
      QStringLiteral("全加算表示"),
      QStringLiteral("患者一覧をメモに追加"),
      QStringLiteral("ｒｔｆファイル出力"),
      QStringLiteral("1:明治2:大正3:昭和4:平成5:令和"),
      QStringLiteral("RECEIPTY_read.dat"),
      QStringLiteral("System.ini"),
      QStringLiteral("メモ.rtf"),
  };
  for (const QString& caption : captions) {
    EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
  }
}

// Every character of the guide comes back as itself: glyphs that the font shares between two
// characters (文 and the radical ⽂, ・ and ‧) must be named after the one the guide uses.
TEST(HelpGuide, GivesBackEveryCharacterOfItsSource) {
  QString source;
  const QDir folder(QStringLiteral(TREMOA_HELP_SOURCE));
  for (const QString& name : folder.entryList({QStringLiteral("*.md")}, QDir::Files)) {
    source += ReadUtf8(folder.filePath(name));
  }
  ASSERT_FALSE(source.isEmpty());
  // The lazy .*? stops at the nearest end mark, so text between two comments is kept. The dot must
  // match line breaks for comments that span lines.
  source.remove(QRegularExpression(QStringLiteral("<!--.*?-->"),
                                   QRegularExpression::DotMatchesEverythingOption));
  // Drops image references whole: in ![画面](images/shot.png) neither the alternative text nor the
  // path is demanded from the PDF.
  source.remove(QRegularExpression(QStringLiteral("!\\[[^\\]]*\\]\\([^)]*\\)")));

  const QString text = PdfText(kGuidePdf);
  QSet<QChar> extracted(text.begin(), text.end());
  QString missing;
  for (const QChar c : source) {
    // ASCII is left out because it includes the Markdown marks, which need not be printed. A
    // character goes into missing only once, however often the source uses it.
    if (c.unicode() > 0x7F && !c.isSpace() && !extracted.contains(c) && !missing.contains(c)) {
      missing.append(c);
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.toStdString();
  // The set comparison can't see a radical if the proper character also appears elsewhere, so the
  // CJK radical blocks, U+2E80 to U+2FDF, are ruled out separately. ⽂ is U+2F42 and would fail
  // here.
  for (const QChar c : text) {
    ASSERT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
        << "radical U+" << QString::number(c.unicode(), 16).toStdString();
  }
}

// Nothing is lost between pages: every heading and every picture's caption (a paragraph
// starting with 図：) of the source comes out, in the order of the chapters.
TEST(HelpGuide, PrintsEveryHeadingAndCaptionInOrder) {
  const QDir folder(QStringLiteral(TREMOA_HELP_SOURCE));
  QStringList expected;
  for (const QString& line : ReadUtf8(folder.filePath(QStringLiteral("index.txt"))).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    for (const QString& text : ReadUtf8(folder.filePath(line)).split(u'\n')) {
      // Cutting at the first space removes the hash marks at any level: "## 設定 画面" becomes "設定
      // 画面", then "設定画面".
      if (text.startsWith(u'#')) expected << Squeezed(text.section(u' ', 1));
      if (text.startsWith(QStringLiteral("図："))) expected << Squeezed(text.left(30));
    }
  }
  // Without this, an empty or barely read source would let the loop below pass with nothing to
  // check.
  ASSERT_GT(expected.size(), 50);
  QString text = Squeezed(PdfText(kGuidePdf));
  // Asterisks are removed from both sides, so emphasis marks in a heading don't spoil the match.
  text.remove(u'*');
  qsizetype from = 0;
  for (QString item : expected) {
    item.remove(u'*');
    const qsizetype at = text.indexOf(item, from);
    EXPECT_GE(at, 0) << "not printed (or out of order): " << item.toStdString();
    // The next search starts behind this match, so a repeated heading needs its own occurrence. A
    // miss leaves the position alone, and the later items are still checked.
    if (at >= 0) from = at + item.size();
  }
}

TEST(HelpGuide, EmbedsTheJapaneseFontAndNumbersItsPages) {
  const ToolRun fonts = RunTool(QStringLiteral("pdffonts"), {kGuidePdf});
  ASSERT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
  // Skips the two header lines of pdffonts, the column titles and the dashes.
  const QStringList lines = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& line : lines) {
    const QStringList columns = line.simplified().split(u' ');
    // name type... encoding emb sub uni object generation
    ASSERT_GE(columns.size(), 7) << line.toStdString();
    EXPECT_TRUE(columns.first().startsWith(QStringLiteral("NotoSansCJKjp"))) << line.toStdString();
    // Counted from the end because the type may contain spaces, as in "CID TrueType". A line
    // ending in "yes yes yes 12 0" has emb as the fifth column from the right.
    EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes"))
        << "not embedded: " << line.toStdString();
  }

  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {kGuidePdf});
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("^Title: +トレモア 説明書$"),
                                                   QRegularExpression::MultilineOption)));
  EXPECT_TRUE(info.out.contains(QStringLiteral("(A4)")));
  const QRegularExpressionMatch pages =
      QRegularExpression(QStringLiteral("^Pages: +(\\d+)$"), QRegularExpression::MultilineOption)
          .match(info.out);
  ASSERT_TRUE(pages.hasMatch());
  const int pageCount = pages.captured(1).toInt();
  // Makes the first and last page, checked below, two different pages.
  ASSERT_GT(pageCount, 1);
  const QString text = PdfText(kGuidePdf);
  for (const int page : {1, pageCount}) {
    EXPECT_TRUE(text.contains(QStringLiteral("%1 / %2").arg(page).arg(pageCount)))
        << "page number of page " << page;
  }
}

// gtest creates a new fixture object for each test, so each gets its own folder, removed again
// with dir_. The output lies beside the guide folder, not in it.
class HelpBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("guide/images")));
  }
  QString GuidePath(const QString& relative) const {
    return dir_.filePath(QStringLiteral("guide/") + relative);
  }
  QString OutputPath() const { return dir_.filePath(QStringLiteral("out.pdf")); }
  ToolRun Build() const {
    return RunTool(QStringLiteral(TREMOA_HELPBUILDER),
                   {dir_.filePath(QStringLiteral("guide")), OutputPath()});
  }

  QTemporaryDir dir_;
};

TEST_F(HelpBuilder, ReadsChaptersInTheOrderFileAndPrintsTheirPictures) {
  // b.md comes before a.md, so reading the chapters alphabetically would fail the test. The
  // comment line and the blank line must be skipped by the builder.
  WriteUtf8(GuidePath(QStringLiteral("index.txt")), QStringLiteral("# order\nb.md\n\na.md\n"));
  WriteUtf8(GuidePath(QStringLiteral("a.md")), QStringLiteral("# 後の章\n\n二番目の本文。\n"));
  WriteUtf8(GuidePath(QStringLiteral("b.md")),
            QStringLiteral("# 先の章\n\n一番目の本文。\n\n![画面](images/shot.png)\n"));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(TREMOA_SAMPLE_PNG), GuidePath(QStringLiteral("images/shot.png"))));

  const ToolRun build = Build();
  ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
  const QString text = PdfText(OutputPath());
  const qsizetype first = text.indexOf(QStringLiteral("一番目の本文。"));
  const qsizetype second = text.indexOf(QStringLiteral("二番目の本文。"));
  ASSERT_GE(first, 0);
  // Also fails if the second text is absent, since indexOf then gives -1 and first is at least 0.
  EXPECT_GT(second, first);

  const ToolRun images =
      RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), OutputPath()});
  ASSERT_EQ(images.exitCode, 0) << images.err.toStdString();
  // One line per picture ("image"), and one per transparency mask ("smask").
  const QRegularExpression picture(QStringLiteral("^ *\\d+ +\\d+ +image "),
                                   QRegularExpression::MultilineOption);
  EXPECT_EQ(images.out.count(picture), 1) << images.out.toStdString();
}

TEST_F(HelpBuilder, RefusesAPictureThatIsMissingAndKeepsTheOldGuide) {
  WriteUtf8(GuidePath(QStringLiteral("a.md")),
            QStringLiteral("# 章\n\n![画面](images/none.png)\n"));
  // An existing output is put in place first, so that a builder that empties or replaces it before
  // failing is caught by the last check.
  WriteUtf8(OutputPath(), QStringLiteral("old guide"));

  const ToolRun build = Build();
  EXPECT_NE(build.exitCode, 0);
  // A nonzero code alone would also come from a builder that never started; naming the picture
  // shows that it was the reason.
  EXPECT_TRUE(build.err.contains(QStringLiteral("images/none.png"))) << build.err.toStdString();
  EXPECT_EQ(ReadUtf8(OutputPath()), QStringLiteral("old guide"));
}

}  // namespace
