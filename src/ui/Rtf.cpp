#include "ui/Rtf.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/Cp932.h"

namespace ui::rtf {

namespace {

// Text in the box's own font (Tahoma 13 px, 9.75 pt) is written as 10 pt, and read back
// without a size of its own so that it follows the box's font.
constexpr int kBoxHalfPoints = 20;
// The size RTF gives text that names none (12 pt).
constexpr int kRtfDefaultHalfPoints = 24;
// The largest size a word processor offers (1638 pt).
constexpr int kMaxHalfPoints = 3276;
// Deeper groups are counted but share the state of the deepest one kept.
constexpr qsizetype kMaxDepth = 1000;
// The most fallback characters a \ucN may ask to skip.
constexpr int kMaxUnicodeSkip = 16;

// ---------------------------------------------------------------------------------------------
// Reading

// Skip: a destination of formats or metadata; SkipContent: content the memo cannot hold, or a
// {\* ...} destination not known (see the rule above).
enum class Dest { Text, Skip, SkipContent, FontTable, ColourTable };
enum class RunType { Loch, Hich, Dbch };

// Character properties as a group holds them; \plain resets them.
struct Props {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  int colour = 0;
  int halfPoints = kRtfDefaultHalfPoints;
  int font = -1;  // -1: the default font (\deff)
  // Properties given for double-byte runs (after \dbch, as \ab \ai \afs \af); -1 when not
  // given, in which case the plain ones apply. LibreOffice marks Japanese bold this way.
  int dbBold = -1;
  int dbItalic = -1;
  int dbHalfPoints = -1;
  int dbFont = -1;
  RunType runType = RunType::Loch;
  bool rtl = false;
};

struct State {
  Dest dest = Dest::Text;
  Props props;
  int unicodeSkip = 1;        // \ucN: fallback characters after each \uN
  bool awaitingName = false;  // after \*: the next control word names the destination
};

// What a piece of text looks like in the document.
struct Look {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int colour = 0;
  int halfPoints = kRtfDefaultHalfPoints;
  bool operator==(const Look&) const = default;
};

struct FontEntry {
  int charset = -1;
  int codePage = 0;  // \cpgN, overrides the charset
};

bool IsLetter(uchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uchar c) { return c >= '0' && c <= '9'; }

int HexValue(uchar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code page of a Windows character set number; 0 when the set names none (the default
// set, 1), so the document's own code page applies. ANSI (0) is code page 1252 also inside a
// \ansicpg932 document, as the Windows control and LibreOffice read it: a Latin font's
// "café" is \'e9 there.
int CharsetCodePage(int charset) {
  static constexpr std::pair<int, int> kCodePages[] = {
      {0, 1252},   {2, 1252},  // ANSI and symbol fonts
      {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},
      {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
      {204, 1251}, {222, 874},  {238, 1250}, {255, 437}};
  for (const auto& [set, codePage] : kCodePages)
    if (set == charset) return codePage;
  return 0;
}

bool IsLeadByte(int codePage, uchar b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
    case 1361:
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

// What counts as read whole. The memo keeps a file's text and the looks of its characters, and
// saving writes nothing else; a file is read whole when saving what was read keeps every
// character the file shows. Decided per construct:
//  - Destinations of formats, tables and metadata (font, colour and style tables, document
//    information, list definitions and numbers, bookmarks, field instructions, index and
//    contents entries, \*\generator and the like, below) hold no character the file shows:
//    skipped by design, whatever they hold, no loss.
//  - Destinations of content the memo cannot hold (pictures, objects, shapes, footnotes,
//    comments, headers and footers, below) and {\* ...} destinations this reader does not
//    know: skipped, and a loss as soon as they hold a character or data (white space and
//    control words alone are nothing: an empty header loses nothing).
//  - Hidden text (\v), an object's mark (\u65532), \bin data anywhere but in a destination of
//    formats or metadata, a broken \'h escape, a \uN that names no character, and bytes the
//    code page does not decode: a loss.
//  - The end: a group still open when the file ends (a file cut short, a \bin longer than its
//    data), or anything but white space after the document's closing brace: a loss.
// Formats the memo does not keep (fonts, paragraph layout, table borders) lose no text.

// Destinations of formats, tables and metadata.
bool IsIgnorableDestination(std::string_view w) {
  static const std::string_view kIgnorable[] = {"aftncn",
                                                "aftnsep",
                                                "aftnsepc",
                                                "atnauthor",
                                                "atnid",
                                                "atrfend",
                                                "atrfstart",
                                                "author",
                                                "background",
                                                "bkmkend",
                                                "bkmkstart",
                                                "buptim",
                                                "colorschememapping",
                                                "comment",
                                                "creatim",
                                                "datastore",
                                                "defchp",
                                                "defpap",
                                                "doccomm",
                                                "docvar",
                                                "falt",
                                                "fchars",
                                                "ffname",
                                                "filetbl",
                                                "fldinst",
                                                "fldtype",
                                                "fontemb",
                                                "fontfile",
                                                "formfield",
                                                "ftncn",
                                                "ftnsep",
                                                "ftnsepc",
                                                "generator",
                                                "htmltag",
                                                "info",
                                                "keywords",
                                                "latentstyles",
                                                "lchars",
                                                "listoverridetable",
                                                "listpicture",
                                                "listtable",
                                                "listtext",
                                                "mhtmltag",
                                                "mmathPr",
                                                "nesttableprops",
                                                "oldcprops",
                                                "oldpprops",
                                                "oldsprops",
                                                "oldtprops",
                                                "operator",
                                                "panose",
                                                "password",
                                                "passwordhash",
                                                "pgdsctbl",
                                                "pgptbl",
                                                "pn",
                                                "pnseclvl",
                                                "pntext",
                                                "pntxta",
                                                "pntxtb",
                                                "printim",
                                                "private",
                                                "protusertbl",
                                                "revtbl",
                                                "revtim",
                                                "rsidtbl",
                                                "rxe",
                                                "stylesheet",
                                                "subject",
                                                "tc",
                                                "template",
                                                "themedata",
                                                "title",
                                                "txe",
                                                "ud",
                                                "userprops",
                                                "wgrffmtfilter",
                                                "xe",
                                                "xmlattrname",
                                                "xmlattrvalue",
                                                "xmlclose",
                                                "xmlnstbl",
                                                "xmlopen"};
  return std::find(std::begin(kIgnorable), std::end(kIgnorable), w) != std::end(kIgnorable);
}

// Destinations of content the memo cannot hold.
bool IsContentDestination(std::string_view w) {
  static const std::string_view kContent[] = {
      "annotation", "do",     "dptxbxtext", "footer",  "footerf", "footerl",    "footerr",
      "footnote",   "header", "headerf",    "headerl", "headerr", "nonshppict", "object",
      "pict",       "shp",    "shpgrp",     "shpinst", "shppict", "shptxt",     "sp"};
  return std::find(std::begin(kContent), std::end(kContent), w) != std::end(kContent);
}

// White space between the parts of an RTF file; NUL too, which some writers leave at the end.
bool IsSpace(uchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }

bool IsUnderlineWord(std::string_view w) {
  static const std::string_view kUnderline[] = {
      "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
      "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
      "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};
  return std::find(std::begin(kUnderline), std::end(kUnderline), w) != std::end(kUnderline);
}

char16_t SymbolWordChar(std::string_view w) {
  if (w == "emdash") return 0x2014;
  if (w == "endash") return 0x2013;
  if (w == "emspace") return 0x2003;
  if (w == "enspace") return 0x2002;
  if (w == "qmspace") return 0x2005;
  if (w == "bullet") return 0x2022;
  if (w == "lquote") return 0x2018;
  if (w == "rquote") return 0x2019;
  if (w == "ldblquote") return 0x201C;
  if (w == "rdblquote") return 0x201D;
  if (w == "zwj") return 0x200D;
  if (w == "zwnj") return 0x200C;
  if (w == "ltrmark") return 0x200E;
  if (w == "rtlmark") return 0x200F;
  return 0;
}

class Reader {
 public:
  Reader(const QByteArray& bytes, QTextDocument& document)
      : data_(reinterpret_cast<const uchar*>(bytes.constData())),
        size_(bytes.size()),
        cursor_(&document) {
    stack_.emplace_back();  // outside the document's group
  }

  // True when the file was read whole.
  bool Run() {
    cursor_.beginEditBlock();
    while (pos_ < size_ && !done_) {
      const uchar c = data_[pos_];
      if (Skipping() && c != '{' && c != '}' && c != '\\') {
        if (Top().dest == Dest::SkipContent && !IsSpace(c)) Lose();
        ++pos_;
        continue;
      }
      ++pos_;
      switch (c) {
        case '{':
        case '}':
          // A raw double-byte character may have { or } as its trail byte.
          if (AwaitingTrail() && rawLead_) {
            TextByte(c, true);
          } else if (c == '{') {
            OpenGroup();
          } else {
            CloseGroup();
          }
          break;
        case '\\':
          ReadControl();
          break;
        case '\r':
        case '\n':
          break;
        case '\t':
          TextChar(u'\t');
          break;
        default:
          if (c >= 0x20) TextByte(c, true);
          break;
      }
    }
    FlushText();
    cursor_.endEditBlock();
    // The Windows control ends every document with a paragraph mark, and saves an empty memo
    // as that mark alone: such a document is empty, not one empty line.
    QTextDocument& document = *cursor_.document();
    if (document.blockCount() == 2 && document.characterCount() == 2) document.clear();
    // A group still open: the file is cut short. After the closing brace: white space only.
    if (!done_) Lose();
    for (; pos_ < size_ && whole_; ++pos_)
      if (!IsSpace(data_[pos_])) Lose();
    return whole_;
  }

 private:
  State& Top() { return stack_.back(); }
  bool AwaitingTrail() const { return pendingLead_ && Top().dest == Dest::Text; }
  const State& Top() const { return stack_.back(); }
  bool Skipping() const { return Top().dest == Dest::Skip || Top().dest == Dest::SkipContent; }
  // Something of the file's text is not in the document.
  void Lose() { whole_ = false; }
  // A character that is not taken where text goes: hidden text, or content the memo cannot
  // hold. In a destination of formats or metadata it loses nothing.
  void LoseText() {
    if (Top().dest == Dest::Text || Top().dest == Dest::SkipContent) Lose();
  }

  void OpenGroup() {
    unicodeSkipLeft_ = 0;
    Top().awaitingName = false;
    if (stack_.size() >= kMaxDepth) {
      ++overflow_;
      return;
    }
    stack_.push_back(stack_.back());
  }

  void CloseGroup() {
    unicodeSkipLeft_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.size() <= 1) return;  // a stray brace before the document
    stack_.pop_back();
    if (stack_.size() == 1) done_ = true;  // the document's group is closed
  }

  void ReadControl() {
    if (pos_ >= size_) return;
    const uchar c = data_[pos_];
    if (IsLetter(c)) {
      ReadWord();
      return;
    }
    // After a lead byte, a backslash that starts no escape is the trail byte 0x5C itself,
    // as in hand-written files that hold raw code page 932.
    if (AwaitingTrail() && c != '\'' && c != '\\' && c != '{' && c != '}') {
      TextByte('\\', true);
      return;
    }
    ++pos_;
    switch (c) {
      case '\'': {
        // Exactly two hex digits; a broken escape is dropped.
        const int high = pos_ < size_ ? HexValue(data_[pos_]) : -1;
        const int low = pos_ + 1 < size_ ? HexValue(data_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) LoseText();
        if (high < 0) break;
        ++pos_;
        if (low < 0) break;
        ++pos_;
        TextByte(static_cast<uchar>(high * 16 + low), false);
        break;
      }
      case '\\':
      case '{':
      case '}':
        TextByte(c, false);
        break;
      case '~':
        TextChar(0x00A0);
        break;
      case '-':
        TextChar(0x00AD);
        break;
      case '_':
        TextChar(0x2011);
        break;
      case '*':
        // {\* ...}: a destination this reader may not know; its content is not text. Its name,
        // the next word, tells whether skipping it loses anything.
        if (stack_.size() > 2 && overflow_ == 0) {
          State& s = Top();
          if (s.dest == Dest::Text) {
            s.dest = Dest::SkipContent;
            s.awaitingName = true;
          } else if (s.dest == Dest::FontTable || s.dest == Dest::ColourTable) {
            s.dest = Dest::Skip;
          }
        }
        break;
      case '\r':
      case '\n':
        Paragraph();
        break;
      case '\t':
        TextChar(u'\t');
        break;
      default:
        break;
    }
  }

  void ReadWord() {
    char name[33];
    int length = 0;
    while (pos_ < size_ && IsLetter(data_[pos_])) {
      if (length < 32) name[length++] = static_cast<char>(data_[pos_]);
      ++pos_;
    }
    const std::string_view word(name, length);
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    if (pos_ < size_ && data_[pos_] == '-' && pos_ + 1 < size_ && IsDigit(data_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < size_ && IsDigit(data_[pos_])) {
      if (digits++ < 10) value = value * 10 + (data_[pos_] - '0');
      hasParam = true;
      ++pos_;
    }
    value = std::clamp<qint64>(negative ? -value : value, INT32_MIN, INT32_MAX);
    if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
    Word(word, hasParam, static_cast<int>(value));
  }

  void Word(std::string_view w, bool hasParam, int n) {
    State& s = Top();
    if (s.awaitingName) {
      s.awaitingName = false;
      if (IsIgnorableDestination(w)) s.dest = Dest::Skip;
    }
    if (w == "bin") {
      // Binary data: skipped whole, whatever its bytes. Data cut short is a loss, and so is
      // data that is not inside a destination of formats or metadata.
      if (hasParam && n > 0) {
        if (n > size_ - pos_ || s.dest == Dest::Text || s.dest == Dest::SkipContent) Lose();
        pos_ += std::min<qint64>(n, size_ - pos_);
      }
      return;
    }
    if (s.dest == Dest::Skip) return;
    if (s.dest == Dest::SkipContent) {
      if ((w == "u" && hasParam) || SymbolWordChar(w)) Lose();
      return;
    }
    unicodeSkipLeft_ = 0;  // a control word ends the fallback of a \uN
    const bool on = !hasParam || n != 0;
    Props& p = s.props;

    if (s.dest == Dest::FontTable) {
      if (w == "f") {
        fontEntry_ = n;
        fonts_[n] = FontEntry{};
      } else if (w == "fcharset") {
        fonts_[fontEntry_].charset = n;
      } else if (w == "cpg") {
        fonts_[fontEntry_].codePage = n;
      } else if ((IsIgnorableDestination(w) || IsContentDestination(w)) && stack_.size() > 2) {
        s.dest = Dest::Skip;  // part of the font table
      }
      return;
    }
    if (s.dest == Dest::ColourTable) {
      if (w == "red") colour_.setRed(std::clamp(n, 0, 255));
      if (w == "green") colour_.setGreen(std::clamp(n, 0, 255));
      if (w == "blue") colour_.setBlue(std::clamp(n, 0, 255));
      if (w == "red" || w == "green" || w == "blue") colourGiven_ = true;
      return;
    }

    if (const char16_t symbol = SymbolWordChar(w)) {
      TextChar(symbol);
      return;
    }
    if (w == "par" || w == "row" || w == "nestrow") {
      Paragraph();
    } else if (w == "line" || w == "lbr") {
      TextChar(0x2028);
    } else if (w == "tab" || w == "cell" || w == "nestcell") {
      TextChar(u'\t');
    } else if (w == "u") {
      if (hasParam) Unicode(n);
    } else if (w == "uc") {
      s.unicodeSkip = std::clamp(n, 0, kMaxUnicodeSkip);
    } else if (w == "plain") {
      p = Props{};
    } else if (w == "b") {
      p.bold = on;
    } else if (w == "i") {
      p.italic = on;
    } else if (IsUnderlineWord(w)) {
      p.underline = on;
    } else if (w == "ulnone") {
      p.underline = false;
    } else if (w == "strike" || w == "striked") {
      p.strike = on;
    } else if (w == "v") {
      p.hidden = on;
    } else if (w == "cf") {
      p.colour = hasParam ? n : 0;
    } else if (w == "fs") {
      p.halfPoints = hasParam && n > 0 ? std::min(n, kMaxHalfPoints) : kRtfDefaultHalfPoints;
    } else if (w == "f") {
      p.font = hasParam ? n : -1;
    } else if (w == "loch") {
      p.runType = RunType::Loch;
    } else if (w == "hich") {
      p.runType = RunType::Hich;
    } else if (w == "dbch") {
      p.runType = RunType::Dbch;
    } else if (w == "rtlch") {
      p.rtl = true;
    } else if (w == "ltrch") {
      p.rtl = false;
    } else if (w == "ab" || w == "ai" || w == "afs" || w == "af") {
      // Associated properties: for right-to-left runs after \rtlch, for double-byte runs
      // after \dbch. Only the latter show here.
      if (p.rtl || p.runType != RunType::Dbch) return;
      if (w == "ab") p.dbBold = on;
      if (w == "ai") p.dbItalic = on;
      if (w == "afs") p.dbHalfPoints = hasParam && n > 0 ? std::min(n, kMaxHalfPoints) : -1;
      if (w == "af") p.dbFont = hasParam ? n : -1;
    } else if (w == "fonttbl") {
      if (stack_.size() > 2) s.dest = Dest::FontTable;
    } else if (w == "colortbl") {
      if (stack_.size() > 2) {
        s.dest = Dest::ColourTable;
        colours_.clear();
        colour_ = QColor(0, 0, 0);
        colourGiven_ = false;
      }
    } else if (w == "ansicpg") {
      if (hasParam && n > 0) ansiCodePage_ = n;
    } else if (w == "mac") {
      baseCodePage_ = 10000;
    } else if (w == "pc") {
      baseCodePage_ = 437;
    } else if (w == "pca") {
      baseCodePage_ = 850;
    } else if (w == "deff") {
      defaultFont_ = n;
    } else if (IsIgnorableDestination(w)) {
      if (stack_.size() > 2 && overflow_ == 0) s.dest = Dest::Skip;
    } else if (IsContentDestination(w)) {
      if (stack_.size() > 2 && overflow_ == 0) s.dest = Dest::SkipContent;
    }
  }

  void Unicode(int n) {
    if (n < 0) n += 65536;
    if (n > 0 && n <= 0xFFFF)
      TextChar(static_cast<char16_t>(n));
    else
      LoseText();
    unicodeSkipLeft_ = Top().unicodeSkip;
  }

  int DocumentCodePage() const { return ansiCodePage_ > 0 ? ansiCodePage_ : baseCodePage_; }

  // The code page of the current font: its \cpg or \fcharset, else the document's.
  int CodePage() const {
    const Props& p = Top().props;
    int font = p.font >= 0 ? p.font : defaultFont_;
    if (p.runType == RunType::Dbch && !p.rtl && p.dbFont >= 0) font = p.dbFont;
    const auto it = fonts_.find(font);
    if (it != fonts_.end()) {
      if (it->second.codePage > 0) return it->second.codePage;
      if (const int cp = CharsetCodePage(it->second.charset)) return cp;
    }
    return DocumentCodePage();
  }

  Look CurrentLook() const {
    const Props& p = Top().props;
    const bool db = p.runType == RunType::Dbch && !p.rtl;
    Look look;
    look.bold = db && p.dbBold >= 0 ? p.dbBold != 0 : p.bold;
    look.italic = db && p.dbItalic >= 0 ? p.dbItalic != 0 : p.italic;
    look.halfPoints = db && p.dbHalfPoints > 0 ? p.dbHalfPoints : p.halfPoints;
    look.underline = p.underline;
    look.strike = p.strike;
    look.colour = p.colour;
    return look;
  }

  // A byte of text in the current code page: raw, \'hh or an escaped \ { }.
  void TextByte(uchar b, bool raw) {
    State& s = Top();
    if (unicodeSkipLeft_ > 0 && s.dest == Dest::Text) {
      --unicodeSkipLeft_;
      return;
    }
    if (s.dest == Dest::FontTable) return;  // font names are not kept
    if (s.dest == Dest::ColourTable) {
      if (b == ';') {
        colours_.push_back(colourGiven_ ? colour_ : QColor());
        colour_ = QColor(0, 0, 0);
        colourGiven_ = false;
      }
      return;
    }
    if (s.dest != Dest::Text || s.props.hidden) {
      if (b > 0x20) LoseText();
      return;
    }
    if (b < 0x20) {
      if (b == '\t') TextChar(u'\t');
      return;
    }
    const Look look = CurrentLook();
    const int codePage = CodePage();
    if (!(look == pendingLook_) || codePage != bytesCodePage_) {
      FlushBytes();
      if (!(look == pendingLook_)) FlushText();
      pendingLook_ = look;
      bytesCodePage_ = codePage;
    }
    bytes_.append(static_cast<char>(b));
    if (pendingLead_) {
      pendingLead_ = false;
    } else {
      pendingLead_ = IsLeadByte(codePage, b);
      rawLead_ = raw;
    }
  }

  void TextChar(char16_t c) {
    State& s = Top();
    if (s.dest != Dest::Text || s.props.hidden) {
      if (c > 0x20) LoseText();
      return;
    }
    if (c == 0x2029) {
      Paragraph();
      return;
    }
    if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0xFDD0 || c == 0xFDD1) return;
    // The mark of an object in a document: the memo keeps no objects.
    if (c == QChar::ObjectReplacementCharacter) {
      Lose();
      return;
    }
    FlushBytes();
    const Look look = CurrentLook();
    if (!(look == pendingLook_)) {
      FlushText();
      pendingLook_ = look;
    }
    text_.append(QChar(c));
  }

  void Paragraph() {
    if (Top().dest != Dest::Text) return;
    FlushText();
    cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
  }

  void FlushBytes() {
    pendingLead_ = false;
    if (bytes_.isEmpty()) return;
    const qsizetype start = text_.size();
    Decode(bytesCodePage_, bytes_, text_);
    bytes_.clear();
    // Bytes the code page does not decode (a lead byte without its trail byte, too).
    if (std::find(text_.cbegin() + start, text_.cend(), QChar::ReplacementCharacter) !=
        text_.cend())
      Lose();
    // Bytes that name control characters (\'0d and the like) are not text.
    const auto end = std::remove_if(text_.begin() + start, text_.end(), [](QChar ch) {
      return (ch.unicode() < 0x20 && ch != u'\t') || ch.unicode() == 0x7F;
    });
    text_.truncate(end - text_.begin());
  }

  void FlushText() {
    FlushBytes();
    if (text_.isEmpty()) return;
    cursor_.insertText(text_, Format(pendingLook_));
    text_.clear();
  }

  QTextCharFormat Format(const Look& look) const {
    QTextCharFormat format;
    if (look.bold) format.setFontWeight(QFont::Bold);
    if (look.italic) format.setFontItalic(true);
    if (look.underline) format.setFontUnderline(true);
    if (look.strike) format.setFontStrikeOut(true);
    if (look.colour > 0 && look.colour < colours_.size() && colours_[look.colour].isValid())
      format.setForeground(colours_[look.colour]);
    if (look.halfPoints != kBoxHalfPoints) format.setFontPointSize(look.halfPoints / 2.0);
    return format;
  }

  void Decode(int codePage, const QByteArray& bytes, QString& out) {
    if (codePage == 932) {
      tables::cp932::DecodeAppend(bytes.constData(), bytes.size(), out);
      return;
    }
    auto& decoder = decoders_[codePage];
    if (!decoder) {
      QByteArray name = codePage == 10000 ? QByteArray("macintosh")
                        : codePage == 437 ? QByteArray("IBM437")
                        : codePage == 850 ? QByteArray("IBM850")
                                          : "windows-" + QByteArray::number(codePage);
      decoder =
          std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
      if (!decoder->isValid())
        decoder =
            std::make_unique<QStringDecoder>("windows-1252", QStringConverter::Flag::Stateless);
    }
    if (decoder->isValid())
      out += QString(decoder->decode(bytes));
    else
      out += QString::fromLatin1(bytes);
  }

  const uchar* data_;
  qsizetype size_;
  qsizetype pos_ = 0;
  bool done_ = false;
  bool whole_ = true;
  QTextCursor cursor_;
  std::vector<State> stack_;
  qsizetype overflow_ = 0;

  int ansiCodePage_ = 0;
  int baseCodePage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, FontEntry> fonts_;
  int fontEntry_ = 0;
  QList<QColor> colours_;
  QColor colour_{0, 0, 0};
  bool colourGiven_ = false;
  std::map<int, std::unique_ptr<QStringDecoder>> decoders_;

  int unicodeSkipLeft_ = 0;  // fallback characters of the last \uN still to skip
  QByteArray bytes_;         // text bytes not yet decoded, all in bytesCodePage_
  int bytesCodePage_ = 0;
  bool pendingLead_ = false;  // the last byte is a lead byte waiting for its trail byte
  bool rawLead_ = false;      // ... and it came raw, not as \'hh
  QString text_;              // decoded text not yet in the document, all in pendingLook_
  Look pendingLook_;
};

// ---------------------------------------------------------------------------------------------
// Writing

// The font table: a Japanese font for everything beyond ASCII, the box's own for ASCII.
constexpr int kJapaneseFont = 0;
constexpr int kBoxFont = 1;

struct WriteLook {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int colour = 0;
  int halfPoints = kBoxHalfPoints;
  int font = kJapaneseFont;
};

int HalfPointsOf(const QTextCharFormat& format) {
  if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
    return std::max(1, qRound(format.fontPointSize() * 2));
  if (format.hasProperty(QTextFormat::FontPixelSize) &&
      format.intProperty(QTextFormat::FontPixelSize) > 0)
    return std::max(1, qRound(format.intProperty(QTextFormat::FontPixelSize) * 1.5));
  return kBoxHalfPoints;
}

bool HasColour(const QTextCharFormat& format) {
  return format.hasProperty(QTextFormat::ForegroundBrush) &&
         format.foreground().style() != Qt::NoBrush;
}

class Writer {
 public:
  explicit Writer(const QTextDocument& document) : document_(document) {}

  // appendedLines: nothing, or lines added after the document's content (see Write).
  QByteArray Run(std::optional<QStringView> appendedLines = std::nullopt) {
    CollectColours();
    out_ +=
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil"
        "\\fcharset128 ";
    for (const QChar ch : QStringView(u"ＭＳ ゴシック")) Char(ch.unicode());
    out_ += ";}{\\f1\\fswiss\\fcharset0 Tahoma;}}\r\n";
    if (!colours_.isEmpty()) {
      out_ += "{\\colortbl ;";
      for (const QRgb rgb : colours_) {
        out_ += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) + ";";
      }
      out_ += "}\r\n";
    }
    out_ += "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs20";
    needDelimiter_ = true;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      // The empty block after a final line break is not a line.
      if (!block.next().isValid() && block.length() <= 1) break;
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.charFormat().isImageFormat()) continue;
        // The looks of the fragment, worked out once: its ASCII goes in the box font.
        const WriteLook look = LookOf(fragment.charFormat());
        WriteLook boxLook = look;
        boxLook.font = kBoxFont;
        const QString text = fragment.text();
        for (const QChar ch : text) {
          const char16_t c = ch.unicode();
          SetLook(c < 0x80 ? boxLook : look);
          Char(c);
        }
      }
      EndParagraph();
    }
    if (appendedLines) PlainLines(*appendedLines);
    out_ += "}\r\n";
    return out_;
  }

 private:
  void CollectColours() {
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!HasColour(format)) continue;
        const QRgb rgb = format.foreground().color().rgb() | 0xFF000000u;
        if (!colourIndex_.contains(rgb)) {
          colours_.append(rgb);
          colourIndex_.insert(rgb, int(colours_.size()));
        }
      }
    }
  }

  void EndParagraph() {
    out_ += "\\par\r\n";
    needDelimiter_ = false;
  }

  // Lines as a text cursor inserts them without a format: a block ends at CR LF, CR, LF, the
  // paragraph separator and the frame marks, and after the last line.
  void PlainLines(QStringView text) {
    const WriteLook look = LookOf(QTextCharFormat());
    WriteLook boxLook = look;
    boxLook.font = kBoxFont;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == 0xFDD0 ||
          c == 0xFDD1) {
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        EndParagraph();
        continue;
      }
      SetLook(c < 0x80 ? boxLook : look);
      Char(c);
    }
    EndParagraph();
  }

  void Control(const char* word) {
    out_ += word;
    needDelimiter_ = true;
  }

  void Control(const char* word, int value) {
    out_ += word;
    out_ += QByteArray::number(value);
    needDelimiter_ = true;
  }

  // The look of a format, in the Japanese font.
  WriteLook LookOf(const QTextCharFormat& format) const {
    WriteLook look;
    look.bold = format.fontWeight() >= QFont::DemiBold;
    look.italic = format.fontItalic();
    look.underline = format.fontUnderline();
    look.strike = format.fontStrikeOut();
    if (HasColour(format))
      look.colour = colourIndex_.value(format.foreground().color().rgb() | 0xFF000000u);
    look.halfPoints = HalfPointsOf(format);
    look.font = kJapaneseFont;
    return look;
  }

  void SetLook(const WriteLook& look) {
    if (look.font != look_.font) Control("\\f", look.font);
    if (look.bold != look_.bold) Control(look.bold ? "\\b" : "\\b0");
    if (look.italic != look_.italic) Control(look.italic ? "\\i" : "\\i0");
    if (look.underline != look_.underline) Control(look.underline ? "\\ul" : "\\ulnone");
    if (look.strike != look_.strike) Control(look.strike ? "\\strike" : "\\strike0");
    if (look.colour != look_.colour) Control("\\cf", look.colour);
    if (look.halfPoints != look_.halfPoints) Control("\\fs", look.halfPoints);
    look_ = look;
  }

  // A control symbol such as \{ needs no delimiter after it.
  void Symbol(const char* text) {
    out_ += text;
    needDelimiter_ = false;
  }

  void Literal(char c) {
    if (needDelimiter_) out_ += ' ';
    needDelimiter_ = false;
    out_ += c;
  }

  void Hex(uchar b) {
    static const char kDigits[] = "0123456789abcdef";
    const char hex[4] = {'\\', '\'', kDigits[b >> 4], kDigits[b & 0xF]};
    out_.append(hex, 4);
    needDelimiter_ = false;
  }

  void UnicodeUnit(char16_t c) {
    const int n = c > 32767 ? int(c) - 65536 : int(c);
    out_ += "\\u" + QByteArray::number(n) + "?";
    needDelimiter_ = false;
  }

  void Char(char16_t c) {
    switch (c) {
      case u'\\':
        return Symbol("\\\\");
      case u'{':
        return Symbol("\\{");
      case u'}':
        return Symbol("\\}");
      case 0x00A0:
        return Symbol("\\~");
      case 0x00AD:
        return Symbol("\\-");
      case 0x2011:
        return Symbol("\\_");
      case u'\t':
        return Control("\\tab");
      case 0x2028:
        return Control("\\line");
      case QChar::ObjectReplacementCharacter:
        return;  // pictures are not written
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) return;
    if (c < 0x80) {
      Literal(static_cast<char>(c));
      return;
    }
    if (!QChar::isSurrogate(c) && tables::cp932::CanEncode(c)) {
      const QChar ch(c);
      char bytes[2];
      const qsizetype size = tables::cp932::EncodeTo(QStringView(&ch, 1), bytes) - bytes;
      const uchar first = static_cast<uchar>(bytes[0]);
      // Pairs and half-width katakana; the few other single bytes (0x80, 0xA0, 0xFD-0xFF)
      // may be read differently by other programs and go as \uN.
      if (size == 2 || (size == 1 && first >= 0xA1 && first <= 0xDF)) {
        for (qsizetype i = 0; i < size; ++i) Hex(static_cast<uchar>(bytes[i]));
        return;
      }
    }
    UnicodeUnit(c);
  }

  const QTextDocument& document_;
  QList<QRgb> colours_;           // the colour table, in order of first use
  QHash<QRgb, int> colourIndex_;  // a colour's number in the table (from 1)
  QByteArray out_;
  WriteLook look_;
  bool needDelimiter_ = false;
};

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const uchar b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int more;
    char32_t min;
    char32_t value;
    if ((b & 0xE0) == 0xC0) {
      more = 1, min = 0x80, value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2, min = 0x800, value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3, min = 0x10000, value = b & 0x07;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

}  // namespace

bool IsRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

bool Read(const QByteArray& bytes, QTextDocument& document) {
  document.clear();
  return Reader(bytes, document).Run();
}

QByteArray Write(const QTextDocument& document) { return Writer(document).Run(); }

QByteArray Write(const QTextDocument& document, QStringView appendedLines) {
  return Writer(document).Run(appendedLines);
}

QString DecodePlainText(const QByteArray& bytes) {
  QByteArrayView view(bytes);
  const bool bom = view.startsWith("\xEF\xBB\xBF");
  if (bom) view = view.sliced(3);
  if (bom || IsValidUtf8(view)) return QString::fromUtf8(view);
  return tables::cp932::Decode(bytes);
}

}  // namespace ui::rtf
