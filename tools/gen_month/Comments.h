#pragma once

#include <QString>
#include <vector>

namespace gen_month {

struct Catalogue;
class RecordWriter;

// The free-text comment: its text data is the whole comment.
inline constexpr char16_t kFreeText[] = u"810000001";

// The comments a month's claims record by code, with the acts of the catalogue that need them
// (as the published comment relation table of dispensing ties real acts to them):
//   時間外加算 and 深夜加算: the reception date and time (two conditions, both always needed),
//   休日加算: the reception date,
//   重複投薬・相互作用等防止加算: one of seven comments (alternatives),
//   調剤基本料１: the reception date and times, needed under worded conditions only,
//   在宅患者緊急訪問薬剤管理指導料１: a date, under a line abolished before the month.
enum class Need { Date, Time, Reason, BasicDate };
struct CommentNeed {
  const char16_t* act;   // the base act's name in the catalogue
  const char16_t* item;  // 項番
  const char16_t* branch;
  Need need;
  std::vector<const char16_t*> codes;  // the alternatives
  const char16_t* condition;           // 条件区分
  const char16_t* from;                // 変更年月日
  const char16_t* until;               // 廃止年月日
};
const std::vector<CommentNeed>& CommentNeeds();

// The text data a comment of a code carries: "" for a fixed text (pattern 20), the text after
// the fixed part for pattern 30.
struct CommentCode {
  const char16_t* code;
  const char16_t* pattern;
  const char16_t* text;
};
const std::vector<CommentCode>& CommentCodes();

// The comment master of the codes above, and the relation table of the needs above (with one
// line of 医科, which a dispensing program leaves out), in the published form: 30 values a
// line, each in double quotes.
void WriteCommentMaster(RecordWriter& writer);
void WriteCommentRelations(const Catalogue& catalogue, RecordWriter& writer);

// Digits as full-width digits, as claims software writes dates and times in the text data.
QString FullWidthDigits(const QString& digits);

}  // namespace gen_month
