#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <functional>

#include "support/Texts.h"
#include "support/TempFolder.h"
#include "tables/Cp932.h"
#include "ui/RichEdit.h"
#include "ui/Rtf.h"

using namespace Qt::Literals::StringLiterals;
using testing_support::DataPath;
using testing_support::ReadData;
using testing_support::TempProgramFolder;

namespace {

// The document's text, blocks joined with "\n"; a \line stays U+2028.
QString ReadText(const QByteArray& rtf) {
  QTextDocument document;
  ui::rtf::Read(rtf, document);
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// One character's look, as a word for comparing documents.
QString LookOf(const QTextCharFormat& f) {
  QString look;
  if (f.fontWeight() >= QFont::DemiBold) look += u'B';
  if (f.fontItalic()) look += u'I';
  if (f.fontUnderline()) look += u'U';
  if (f.fontStrikeOut()) look += u'S';
  if (f.hasProperty(QTextFormat::ForegroundBrush)) look += f.foreground().color().name();
  if (f.hasProperty(QTextFormat::FontPointSize)) look += QString::number(f.fontPointSize());
  return look;
}

// The look of every character, in order, with the character.
QStringList Looks(const QTextDocument& document) {
  QStringList looks;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QString text = it.fragment().text();
      for (const QChar ch : text) looks << QString(ch) + u':' + LookOf(it.fragment().charFormat());
    }
    looks << u"\n"_s;
  }
  return looks;
}

// Every character of the found text passes the check.
void ExpectLook(const QTextDocument& document, const QString& text,
                const std::function<bool(const QTextCharFormat&)>& check) {
  const QTextCursor found = document.find(text);
  ASSERT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor at(const_cast<QTextDocument*>(&document));
  for (int pos = found.selectionStart() + 1; pos <= found.selectionEnd(); ++pos) {
    at.setPosition(pos);
    EXPECT_TRUE(check(at.charFormat())) << text.toStdString() << " at " << pos;
  }
}

QTextDocument* Load(const QString& fixture, QTextDocument& document) {
  ui::rtf::Read(ReadData(fixture), document);
  return &document;
}

// Every \' has two lower-case hex digits, and a lead byte of code page 932 is followed by
// its trail byte as \'hh too (never as \\, \{, \} or a raw byte).
::testing::AssertionResult PairsAreHex(const QByteArray& rtf) {
  static const QRegularExpression hex(uR"(^\\'[0-9a-f]{2})"_s);
  const QString text = QString::fromLatin1(rtf);
  bool trailDue = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool escape = text.mid(i, 2) == u"\\'"_s;
    if (trailDue && !escape)
      return ::testing::AssertionFailure()
             << "no \\'hh trail byte: " << text.mid(i - 12, 24).toStdString();
    if (!escape) {
      if (text[i] == u'\\') ++i;  // an escaped character or the start of a control word
      continue;
    }
    if (!hex.match(text.mid(i, 4)).hasMatch())
      return ::testing::AssertionFailure() << "bad \\' escape: " << text.mid(i, 8).toStdString();
    const int byte = text.mid(i + 2, 2).toInt(nullptr, 16);
    trailDue = !trailDue && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
    i += 3;
  }
  return ::testing::AssertionSuccess();
}

bool IsBold(const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }
bool IsPlain(const QTextCharFormat& f) { return LookOf(f).isEmpty(); }

// ---------------------------------------------------------------------------------------------

struct FixtureCase {
  const char* file;
  QString text;
};

// The texts memo files of each origin hold. For the files LibreOffice wrote, these are the texts
// LibreOffice itself reads from them.
TEST(RtfReader, ReadsMemoFilesOfEveryOrigin) {
  const QString memoLines =
      u"-------- 2012/06/01 9:05:03 --------\n"
      u"【患者】山田\u3000太郎 (S50.1.1)\n"
      u"調剤日\u3000：1,5,12\n"
      u"表示・ソフト・能力・十・予定 \uFF5E ① ㈱ 髙橋 﨑 ｱｲｳ\n"
      u"太字 と 赤\n"
      u"\tタブ{括弧}\\円\n"_s;
  const FixtureCase cases[] = {
      // Windows rich-text control, code page 932 pairs; a hand-written line with \'95\\ pairs.
      {"rtf/win_cp932.rtf", memoLines + u"表示ソフト\n\nレセ摘要：\n"_s},
      // The same as \uN with ? and with \'hh fallbacks, negative N, a surrogate pair.
      {"rtf/win_unicode.rtf", memoLines + u"外字: \u301C \U00020BB7 é\n\nレセ摘要：\n"_s},
      {"rtf/lo_japanese.rtf",
       u"-------- 2012/06/01 9:05:03 --------\n"
       u"【患者】山田\u3000太郎 (S50.1.1)\n"
       u"調剤日\u3000：1,5,12\n"
       u"表示・ソフト・能力・十・予定 \uFF5E ① ㈱ 髙橋 﨑 ｱｲｳ\n"
       u"太字の行 と 赤い字 斜体 下線 大きい\n"
       u"外字: \u301C \U00020BB7 é ¥ \\ {x}\n"
       u"\n"
       u"レセ摘要：リンク先\n"_s},
      {"rtf/lo_bold_latin.rtf", u"Bold: ABC 太字 def end\n青い太字 Blue\n表\\ソ{能}\n"_s},
      // Not RTF: taken as it is, braces and backslashes included.
      {"rtf/plain_cp932.txt",
       u"【患者】山田\u3000太郎 (S50.1.1)\n{\\rtf1 でない} {\\b 太字}\\par \uFF5E ① 髙\n\n"
       u"レセ摘要：\n"_s},
      {"rtf/plain_utf8.txt",
       u"【患者】山田\u3000太郎 (S50.1.1)\n{\\rtf1 でない} {\\b 太字}\\par \uFF5E ① 髙\n\n"
       u"レセ摘要：\n外字: \u301C \U00020BB7 é\n"_s},
      {"rtf/empty.rtf", QString()},
  };
  for (const FixtureCase& c : cases) {
    ui::RichEdit box;
    box.AppendLines(u"前の内容"_s);
    box.LoadFromFile(DataPath(QString::fromUtf8(c.file)));
    EXPECT_EQ(box.PlainText(), c.text) << c.file;
  }
}

struct TextCase {
  QByteArray rtf;
  QString text;
};

TEST(RtfReader, ReadsTheParts) {
  const TextCase cases[] = {
      // A \par before the closing brace leaves the empty last block, which is no line.
      {"{\\rtf1 a\\par}", u"a\n"_s},
      {"{\\rtf1 a}", u"a"_s},
      {"{\\rtf1 a\\par\\par}", u"a\n\n"_s},
      {"{\\rtf1 a\\par\r\nb\\par\r\n}", u"a\nb\n"_s},
      // Line ends in the RTF are not text; a backslash before one is a paragraph.
      {"{\\rtf1 a\r\nb\nc\rd\\\r\ne}", u"abcd\ne"_s},
      {"{\\rtf1 a\\\\b\\{c\\}d\\~e\\-f\\_g\\tab h\\line i}",
       u"a\\b{c}d\u00A0e\u00ADf\u2011g\th\u2028i"_s},
      // \uN: negative and above 32767; N fallback characters skipped, a \'hh counting as one.
      {"{\\rtf1\\ansi\\ansicpg932\\uc2\\u34920\\'95\\'5cX\\u-162\\'81\\'60}", u"表X\uFF5E"_s},
      {"{\\rtf1\\uc1\\u65374?\\u-162?\\u12316 ?}", u"\uFF5E\uFF5E\u301C"_s},
      {"{\\rtf1\\uc0 \\u55362\\uc1 \\u57271\\'3fZ}", u"\U00020BB7Z"_s},
      {"{\\rtf1{\\uc3 \\u20840 abcd}e}", u"全de"_s},
      // Code page from the font's character set when there is no \ansicpg; \deff and \plain.
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}\\f0\\'e9\\f1\\'82\\'a0}",
       u"éあ"_s},
      {"{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}\\'82\\'a0"
       "\\f0\\'e9\\plain\\'82\\'a0}",
       u"あéあ"_s},
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil Tahoma;}}\\f0\\'82\\'a0}", u"あ"_s},
      {"{\\rtf1\\ansi\\ansicpg1251\\'c0}", u"А"_s},
      // A Latin font (\\fcharset0) is code page 1252 inside a code page 932 document; the
      // font's \\cpg comes before its character set; the default set (1) takes \\ansicpg.
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 M;}{\\f1\\fcharset0 Tahoma;}}"
       "\\f1 caf\\'e9\\f0\\'93\\'fa}",
       u"café日"_s},
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128\\cpg1251 X;}{\\f1\\fcharset1 Y;}}"
       "\\f0\\'c0\\f1\\'82\\'a0}",
       u"Аあ"_s},
      // The Windows control's empty memo: its final paragraph mark alone.
      {"{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}}\r\n"
       "\\viewkind4\\uc1\\pard\\f0\\fs18\\lang1041\\par\r\n}",
       QString()},
      // A pair whose trail byte is 0x5C, 0x7B or 0x7D: escaped, as \'hh, or raw.
      {"{\\rtf1\\ansi\\ansicpg932 \\'95\\\\\\'8e\\'a6 \\'83\\{\\'83\\}}", u"表示 ボマ"_s},
      {"{\\rtf1\\ansi\\ansicpg932 \x95\\\x8e\xa6\x83{\x83}}", u"表示ボマ"_s},
      {"{\\rtf1\\ansi\\ansicpg932 \\'95\\'5c\\\\}", u"表\\"_s},
      // Destinations that are not text.
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 "
       "Normal;}}{\\info{\\title T}{\\author A}}{\\header H\\par}{\\footer F\\par}{\\*\\generator "
       "G;}{\\*\\unknown U}a}",
       u"a"_s},
      {"{\\rtf1 a{\\pict\\wmetafile8\\bin4 }}{{}b}", u"ab"_s},
      {"{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict 00}}b}", u"ab"_s},
      {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt {\\ul shown}}}}",
       u"shown"_s},
      {"{\\rtf1{\\field{\\fldinst PAGE}{\\fldrslt 3}}}", u"3"_s},
      {"{\\rtf1 a{\\v hidden}b}", u"ab"_s},
      // Nothing after the document's closing brace is read.
      {"{\\rtf1 a}b{c}", u"a"_s},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ReadText(c.rtf), c.text) << c.rtf.constData();
}

TEST(RtfReader, KeepsBoldItalicUnderlineColourAndSize) {
  QTextDocument windows;
  Load(u"rtf/win_cp932.rtf"_s, windows);
  ExpectLook(windows, u"太字"_s, IsBold);
  ExpectLook(windows, u"と"_s, IsPlain);
  ExpectLook(windows, u"赤"_s, [](const QTextCharFormat& f) {
    return f.foreground().color() == QColor(255, 0, 0) && !IsBold(f);
  });
  // \fs20 is the box's own size: no size of its own.
  ExpectLook(windows, u"レセ摘要"_s, IsPlain);

  // LibreOffice marks Japanese bold \dbch\ab and Latin bold \loch\b; its text is 12 pt.
  QTextDocument writer;
  Load(u"rtf/lo_japanese.rtf"_s, writer);
  ExpectLook(writer, u"太字の行"_s, IsBold);
  ExpectLook(writer, u" と "_s, [](const QTextCharFormat& f) { return !IsBold(f); });
  ExpectLook(writer, u"赤い字"_s,
             [](const QTextCharFormat& f) { return f.foreground().color() == QColor(255, 0, 0); });
  ExpectLook(writer, u"斜体"_s, [](const QTextCharFormat& f) { return f.fontItalic(); });
  ExpectLook(writer, u"下線"_s, [](const QTextCharFormat& f) { return f.fontUnderline(); });
  ExpectLook(writer, u"大きい"_s, [](const QTextCharFormat& f) { return f.fontPointSize() == 16; });
  ExpectLook(writer, u"斜体"_s, [](const QTextCharFormat& f) {
    return f.fontPointSize() == 12 && !IsBold(f) && !f.fontUnderline();
  });

  QTextDocument latin;
  Load(u"rtf/lo_bold_latin.rtf"_s, latin);
  ExpectLook(latin, u"ABC 太字 def"_s, IsBold);
  ExpectLook(latin, u"Bold: "_s, [](const QTextCharFormat& f) { return !IsBold(f); });
  ExpectLook(latin, u"青い太字 Blue"_s, [](const QTextCharFormat& f) {
    return IsBold(f) && f.foreground().color() == QColor(0, 0, 255);
  });

  // Word's form: \b for Latin and East Asian text, \ab after \rtlch for right-to-left only.
  QTextDocument word;
  ui::rtf::Read(
      "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f1\\fcharset128 M;}}{\\rtlch\\fcs1 \\ab\\af0 "
      "\\ltrch\\fcs0 \\b\\f1\\hich\\af1\\dbch\\af1\\loch\\f1 \\hich\\af1\\dbch\\'93\\'fa}{\\rtlch "
      "\\ab \\ltrch\\dbch\\'96\\'7b}}",
      word);
  EXPECT_EQ(word.toPlainText(), u"日本"_s);
  ExpectLook(word, u"日"_s, IsBold);
  ExpectLook(word, u"本"_s, [](const QTextCharFormat& f) { return !IsBold(f); });
}

TEST(RtfReader, DamagedRtfGivesWhatCouldBeRead) {
  const QByteArray deep =
      "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "y}";
  EXPECT_EQ(ReadText(deep), u"xy"_s);
  const TextCase cases[] = {
      {"{\\rtf1 a{{{{b", u"ab"_s},
      {"{\\rtf1 a}}}}}b", u"a"_s},
      {"}}{\\rtf1 a}", u"a"_s},
      {"{\\rtf1 a\\'8", u"a"_s},
      {"{\\rtf1\\ansi\\ansicpg932 a\\'82", u"a\uFFFD"_s},
      {"{\\rtf1 a\\", u"a"_s},
      {"{\\rtf1 a\\u", u"a"_s},
      {"{\\rtf1 a\\bin2147483647 b}", u"a"_s},
      {"{\\rtf1 a\\bin-5 b}", u"ab"_s},
      {"{\\rtf1\\uc2147483647\\u20840 abc}", u"全"_s},
      {"{\\rtf1\\u99999999 ?a\\u-99999999 ?b}", u"ab"_s},
      {"{\\rtf1{\\colortbl;\\red999\\green-4;}\\cf7 a\\cf-3 b\\cf1 c}", u"abc"_s},
      {"{\\rtf1\\fs-5 a\\fs0 b\\fs99999999 c}", u"abc"_s},
      {"{\\rtf1\\ansicpg99999 \\'e9}", u"é"_s},
      {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz1234567890123 a}", u"a"_s},
      {"{\\rtf1 \\*a}", u"a"_s},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ReadText(c.rtf), c.text) << c.rtf.constData();

  // Cut anywhere, a file gives the start of its text (its last character may be half read).
  for (const char* fixture : {"rtf/win_cp932.rtf", "rtf/win_unicode.rtf", "rtf/lo_japanese.rtf"}) {
    const QByteArray whole = ReadData(QString::fromUtf8(fixture));
    const QString wholeText = ReadText(whole);
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
      const QString text = ReadText(whole.left(cut));
      ASSERT_TRUE(wholeText.startsWith(text.chopped(text.isEmpty() ? 0 : 1)))
          << fixture << " cut at " << cut << ": " << text.toStdString();
    }
  }

  // Bytes changed at random places: read without a fault, and never more text than bytes.
  const QByteArray source = ReadData(u"rtf/lo_japanese.rtf"_s);
  quint32 seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 500; ++round) {
    QByteArray damaged = source;
    for (int i = 0; i < 8; ++i) damaged[next() % damaged.size()] = static_cast<char>(next() >> 24);
    EXPECT_LE(ReadText(damaged).size(), damaged.size());
  }
}

// The file without the page header of its text (the one in the page style table stays).
QByteArray WithoutPageHeader(QByteArray rtf) {
  const qsizetype start = rtf.lastIndexOf("{\\header");
  const qsizetype end = rtf.indexOf("\\par }", start);
  EXPECT_TRUE(start > 0 && end > start);
  return rtf.remove(start, end + 6 - start);
}

struct WholeCase {
  const char* what;
  QByteArray rtf;
  bool whole;
};

// Whether a file is read whole decides whether the memo may be written over: each construct
// either loses nothing when skipped or counts as a loss.
TEST(RtfReader, TellsWhetherItReadTheWholeFile) {
  const QByteArray word =
      "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\froman"
      "\\fcharset128\\fprq1{\\*\\panose 02020609040205080304}\\'82\\'6c\\'82\\'72 \\'96\\'be"
      "\\'92\\'a9{\\*\\falt MS Mincho};}}{\\colortbl;\\red255\\green0\\blue0;}{\\*\\defchp "
      "\\fs21}{\\stylesheet{\\ql \\snext0 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}"
      "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}"
      "{\\listname ;}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
      "{\\*\\rsidtbl \\rsid123}{\\*\\generator Microsoft Word 16.0;}{\\info{\\title \\'83\\'81"
      "\\'83\\'82}{\\author A}{\\operator A}{\\creatim\\yr2024\\mo11}{\\*\\company X}}"
      "{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}"
      "\\paperw11906\\paperh16838{\\*\\pnseclvl1\\pnucrm\\pnstart1{\\pntxta .}}\\pard\\plain "
      "{\\*\\bkmkstart _Toc1}\\'93\\'fa{\\*\\bkmkend _Toc1}{\\field{\\*\\fldinst HYPERLINK "
      "\"http://x/\"}{\\fldrslt link}}{\\listtext \\'81\\'45\\tab}\\ls1 item\\par"
      "{\\*\\themedata 504b0304}{\\*\\colorschememapping 3c3f786d}{\\*\\latentstyles"
      "\\lsdstimax376{\\lsdlockedexcept \\lsdpriority0 Normal;}}{\\*\\datastore 0105}}";
  QTextDocument ours;
  QTextCursor(&ours).insertText(u"表示 \\{} ｱ 髙 \u301C \U00020BB7 é\t\u00A0\u2028x"_s);
  QTextCharFormat red;
  red.setForeground(QColor(255, 0, 0));
  red.setFontWeight(QFont::Bold);
  QTextCursor(&ours).insertText(u"赤"_s, red);

  const WholeCase cases[] = {
      // What this program and word processors write.
      {"our own", ui::rtf::Write(ours), true},
      {"our own, empty", ui::rtf::Write(QTextDocument()), true},
      {"the Windows control", ReadData(u"rtf/win_cp932.rtf"_s), true},
      {"the Windows control, \\uN", ReadData(u"rtf/win_unicode.rtf"_s), true},
      // Its page header holds text, which the memo does not keep; without it, whole.
      {"LibreOffice, with a header", ReadData(u"rtf/lo_japanese.rtf"_s), false},
      {"LibreOffice", WithoutPageHeader(ReadData(u"rtf/lo_japanese.rtf"_s)), true},
      {"LibreOffice, Latin", ReadData(u"rtf/lo_bold_latin.rtf"_s), true},
      {"Word's tables, information and metadata", word, true},
      {"white space and NUL after the end", "{\\rtf1 a\\par}\r\n\0", true},
      // Destinations of content: a loss when they hold something.
      {"a picture", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", false},
      {"a picture in binary", "{\\rtf1 a{\\pict\\pngblip\\bin4 \x89PNG}b}", false},
      {"Word's picture", "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 89}}{\\nonshppict{\\pict 00}}}",
       false},
      {"an empty picture", "{\\rtf1 a{\\pict\\wmetafile8\\picw10}b}", true},
      {"an object", "{\\rtf1 {\\object\\objemb{\\*\\objdata 0105}}}", false},
      {"a shape", "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}}}}", false},
      {"a footnote", "{\\rtf1 a{\\footnote \\pard 注}}", false},
      {"a comment", "{\\rtf1 a{\\*\\atnid A}{\\*\\annotation \\pard 注記}}", false},
      {"a header", "{\\rtf1 {\\header \\pard H\\par}a}", false},
      {"an empty header", "{\\rtf1 {\\header \\pard\\plain \\par}a}", true},
      {"a footer in \\uN", "{\\rtf1 {\\footer \\u20840?}a}", false},
      {"a header in \\'hh", "{\\rtf1 {\\headerl \\'82\\'a0}a}", false},
      // Destinations marked ignorable that this reader does not know.
      {"unknown, holding text", "{\\rtf1 a{\\*\\unknown text}b}", false},
      {"unknown, holding \\uN", "{\\rtf1 a{\\*\\unknown\\u20840?}b}", false},
      {"unknown, holding a symbol", "{\\rtf1 a{\\*\\unknown\\bullet}b}", false},
      {"unknown, holding control words only", "{\\rtf1 a{\\*\\hyphen2\\hyphlead2 }b}", true},
      {"unknown inside a known one", "{\\rtf1 a{\\info{\\*\\unknown text}}b}", true},
      {"a known one inside an unknown one", "{\\rtf1 a{\\*\\unknown{\\*\\generator G}x}b}", false},
      {"not a destination", "{\\rtf1 a{\\*}b}", true},
      {"text after \\*", "{\\rtf1 a{\\* text}b}", false},
      // Text not shown.
      {"hidden text", "{\\rtf1 a{\\v hidden}b}", false},
      {"hidden white space", "{\\rtf1 a{\\v  \\tab}b}", true},
      {"an object mark", "{\\rtf1 a\\u65532?b}", false},
      {"\\uN of no character", "{\\rtf1 a\\u99999 ?b}", false},
      {"a broken escape", "{\\rtf1 a\\'9xb}", false},
      {"a lead byte without its trail byte", "{\\rtf1\\ansi\\ansicpg932 a\\'82\\par b}", false},
      {"binary data in text", "{\\rtf1 a\\bin2 xyb}", false},
      {"binary data in metadata", "{\\rtf1 a{\\*\\datastore\\bin2 xy}b}", true},
      // The end.
      {"a \\bin longer than its data", "{\\rtf1 a{\\pict\\bin99 \x89PNG}}", false},
      {"a \\bin longer than its data in metadata", "{\\rtf1 a{\\*\\datastore\\bin99 x}}", false},
      {"an unclosed group", "{\\rtf1 a{\\b b", false},
      {"an unclosed document", "{\\rtf1 a\\par", false},
      {"an unclosed {\\*", "{\\rtf1 a\\par{\\*\\unknown x\\par b\\par}", false},
      {"an unclosed known destination", "{\\rtf1 a\\par{\\*\\generator G\\par b\\par}", false},
      {"text after the end", "{\\rtf1 a\\par}b", false},
      {"a second document after the end", "{\\rtf1 a}{\\rtf1 b}", false},
  };
  for (const WholeCase& c : cases) {
    QTextDocument document;
    EXPECT_EQ(ui::rtf::Read(c.rtf, document), c.whole) << c.what;
  }
  // What was read in every case is written whole.
  for (const WholeCase& c : cases) {
    QTextDocument read;
    ui::rtf::Read(c.rtf, read);
    QTextDocument again;
    EXPECT_TRUE(ui::rtf::Read(ui::rtf::Write(read), again)) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------

TEST(RtfWriter, WritesSevenBitRtfThatNamesAJapaneseFont) {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(u"表ソ能十予申ボマ \\{} ｱ 髙 \u301C \U00020BB7 é \uFF5E"_s);
  cursor.insertBlock();
  cursor.insertText(u"二行目"_s);
  cursor.insertBlock();
  const QByteArray rtf = ui::rtf::Write(document);

  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932\\deff0"));
  EXPECT_TRUE(
      rtf.contains("\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;"));
  EXPECT_TRUE(rtf.contains("\\uc1"));
  for (const char byte : rtf) ASSERT_EQ(byte & 0x80, 0) << "a byte beyond 7-bit ASCII";
  EXPECT_TRUE(PairsAreHex(rtf));
  EXPECT_FALSE(PairsAreHex("\\'95\\\\"));
  EXPECT_FALSE(PairsAreHex("\\'95\\'5C"));
  EXPECT_FALSE(PairsAreHex("\\'95a"));
  EXPECT_TRUE(rtf.contains(
      "\\'95\\'5c\\'83\\'5c\\'94\\'5c\\'8f\\'5c\\'97\\'5c\\'90\\'5c\\'83\\'7b\\'83\\'7d"));
  EXPECT_TRUE(rtf.contains("\\\\\\{\\}"));
  EXPECT_TRUE(rtf.contains("\\'b1"));
  EXPECT_TRUE(rtf.contains("\\u12316?"));
  EXPECT_TRUE(rtf.contains("\\u-10174?\\u-8265?"));
  EXPECT_TRUE(rtf.contains("\\u233?"));
  EXPECT_TRUE(rtf.contains("\\'81\\'60"));  // U+FF5E is 0x8160 in Windows' mapping
  // Two lines, two \par: the empty block after the last line break writes nothing.
  EXPECT_EQ(rtf.count("\\par"), 3);  // "\pard" once, "\par" twice
  EXPECT_EQ(rtf.count("\\pard"), 1);
  EXPECT_TRUE(rtf.contains("\\'93\\'f1\\'8d\\'73\\'96\\'da\\par\r\n}"));
  EXPECT_EQ(ReadText(rtf), document.toRawText().replace(QChar::ParagraphSeparator, u'\n'));

  // Each line ends in \par, the last one too, so it reads back ending with a line break.
  QTextDocument single;
  single.setPlainText(u"x"_s);
  EXPECT_TRUE(ui::rtf::Write(single).endsWith(" x\\par\r\n}\r\n"));
  EXPECT_EQ(ReadText(ui::rtf::Write(single)), u"x\n"_s);
}

TEST(RtfWriter, FormattingSurvivesLoadSaveLoad) {
  QTextDocument built;
  QTextCursor cursor(&built);
  QTextCharFormat bold, italic, underline, strike, colour, size, all;
  bold.setFontWeight(QFont::Bold);
  italic.setFontItalic(true);
  underline.setFontUnderline(true);
  strike.setFontStrikeOut(true);
  colour.setForeground(QColor(0x12, 0x80, 0xEF));
  size.setFontPointSize(14);
  all = bold;
  all.merge(italic);
  all.merge(underline);
  all.merge(colour);
  all.setFontPointSize(7.5);
  cursor.insertText(u"普通 "_s, QTextCharFormat());
  cursor.insertText(u"太字"_s, bold);
  cursor.insertText(u"斜体"_s, italic);
  cursor.insertText(u"下線"_s, underline);
  cursor.insertText(u"取消"_s, strike);
  cursor.insertText(u"色 Blue"_s, colour);
  cursor.insertBlock();
  cursor.insertText(u"大きさ"_s, size);
  cursor.insertText(u"全部 All"_s, all);
  cursor.insertText(u" 普通"_s, QTextCharFormat());
  cursor.insertBlock();

  for (QTextDocument* first : {&built, Load(u"rtf/lo_japanese.rtf"_s, *new QTextDocument(&built)),
                               Load(u"rtf/win_cp932.rtf"_s, *new QTextDocument(&built))}) {
    QTextDocument second;
    ui::rtf::Read(ui::rtf::Write(*first), second);
    EXPECT_EQ(Looks(second), Looks(*first));
    // Writing what was read gives the same file again.
    EXPECT_EQ(ui::rtf::Write(second), ui::rtf::Write(*first));
  }
  const QStringList looks = Looks(built);
  EXPECT_TRUE(looks.contains(u"全:BIU#1280ef7.5"_s)) << looks.join(u' ').toStdString();
  EXPECT_TRUE(looks.contains(u"取:S"_s));
  EXPECT_TRUE(looks.contains(u"大:14"_s));
}

// Lines written after a document give the file that appending them to the document gives.
TEST(RtfWriter, LinesWrittenAfterADocumentAreTheLinesAppendedToIt) {
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(QColor(0xC0, 0, 0));
  const std::pair<const char*, QString> documents[] = {
      {"empty", QString()},
      {"one line", u"患者名 (S45.01.01)"_s},
      {"ends with a line break", u"一行目\n二行目\n"_s},
      {"ends with two", u"一行目\n\n"_s},
      {"formatted", QString()},
  };
  const QString appended[] = {
      QString(),
      u"--（患者一覧）-- 2024/11/01_09:05:07 --------\n患者 (S45.01.01)\n\n"_s,
      u"CR LF\r\nCR\rLF\n段落\u2029枠\uFDD0\uFDD1行\u2028タブ\t{\\}ｶﾅ①\U0001F600"_s,
      u"\n"_s,
      u"末尾\r"_s,
  };
  for (const auto& [what, text] : documents) {
    for (const QString& lines : appended) {
      SCOPED_TRACE(std::string(what) + " + " + lines.toStdString());
      QTextDocument document;
      if (std::string_view(what) == "formatted") {
        QTextCursor(&document).insertText(u"太字 Bold"_s, bold);
      } else {
        document.setPlainText(text);
      }
      const QByteArray written = ui::rtf::Write(document, lines);
      ui::AppendLines(document, lines);
      EXPECT_EQ(written, ui::rtf::Write(document));
    }
  }
}

TEST(RtfWriter, EveryCharacterOfCodePage932RoundTrips) {
  // Every valid single byte and pair, decoded, and a few characters the code page lacks.
  QString all;
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    const char byte = static_cast<char>(b);
    const QString ch = tables::cp932::Decode(&byte, 1);
    if (ch != u"\uFFFD"_s) all += ch;
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const QString ch = tables::cp932::Decode(pair, 2);
      if (ch != u"\uFFFD"_s) all += ch;
    }
  }
  ASSERT_GT(all.size(), 9000);
  all += u"\u301C\U00020BB7é¢¥\u00A0\u2011\t"_s;
  QString lines;
  for (qsizetype i = 0; i < all.size(); i += 64) lines += all.mid(i, 64) + u"\r\n"_s;

  TempProgramFolder folder;
  ui::RichEdit box;
  box.AppendLines(lines.chopped(2));
  const QString before = box.PlainText();
  box.SaveToFile(folder.PathOf(u"メモ.rtf"_s));
  const QByteArray rtf = folder.Read(u"メモ.rtf"_s);
  for (const char byte : rtf) ASSERT_EQ(byte & 0x80, 0);
  EXPECT_TRUE(PairsAreHex(rtf));

  ui::RichEdit loaded;
  loaded.LoadFromFile(folder.PathOf(u"メモ.rtf"_s));
  const QString after = loaded.PlainText();
  ASSERT_EQ(after.size(), before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    ASSERT_EQ(after[i].unicode(), before[i].unicode()) << "at " << i;
}

}  // namespace
