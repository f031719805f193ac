/*
 * Keeps the comment codes and the acts that need them in two fixed tables, and writes each table
 * out as lines of 30 quoted values. The relation writer joins three sources: the need rows, the
 * comment texts found by code, and the act codes looked up by name in the catalogue. The claims
 * generator reads the same need table, so a changed row alters both the written table and the
 * comments in the claims.
 */
#include "Comments.h"

#include "Catalogue.h"
#include "RecordWriter.h"

namespace gen_month {

namespace {

// Texts of the public comment master.
const char16_t kDuplicationPrefix[] = u"内容の要点（重複投薬・相互作用等防止加算）：";

// A text that begins with a full-width colon is shorthand for the shared prefix. The prefix
// already ends in that colon, so mid(1) drops the second one; other texts pass unchanged.
QString TextOf(const CommentCode& code) {
  const QString text = QString::fromUtf16(code.text);
  return text.startsWith(u'：') ? QString::fromUtf16(kDuplicationPrefix) + text.mid(1) : text;
}

// The pointer leads into the static table and stays valid. An unlisted code gives nullptr, which
// the relation writer turns into an empty text.
const CommentCode* Find(QStringView code) {
  for (const CommentCode& c : CommentCodes())
    if (code == QStringView(c.code)) return &c;
  return nullptr;
}

// Writes one line of 30 values, each in double quotes; values beyond the given ones are empty.
void WriteLine(RecordWriter& writer, const std::vector<QString>& values) {
  // The first value is read unconditionally, so the list must not be empty. Its quotes are added
  // here because it goes through Begin, not AddQuoted.
  writer.Begin(QString(u'"' + values[0] + u'"'));
  for (size_t i = 1; i < 30; ++i) writer.AddQuoted(i < values.size() ? values[i] : QString());
  writer.End();
}

}  // namespace

// MonthMaker keeps its acts by position in this table. An act name must equal a base act's name
// exactly, or the relation line gets an empty act code and the claims never carry the comment.
const std::vector<CommentNeed>& CommentNeeds() {
  static const std::vector<CommentNeed> needs = {
      {u"調剤基本料１", u"0001", u"01", Need::BasicDate, {u"850100486"}, u"00", u"20240601",
       u"99999999"},
      {u"調剤基本料１", u"0001", u"02", Need::Time, {u"851100065"}, u"00", u"20240601",
       u"99999999"},
      {u"調剤基本料１", u"0001", u"03", Need::Time, {u"851100066"}, u"00", u"20240601",
       u"99999999"},
      {u"時間外加算", u"0005", u"01", Need::Date, {u"850100366"}, u"01", u"20240601", u"99999999"},
      {u"休日加算", u"0005", u"01", Need::Date, {u"850100367"}, u"01", u"20240601", u"99999999"},
      {u"深夜加算", u"0005", u"01", Need::Date, {u"850100368"}, u"01", u"20240601", u"99999999"},
      {u"時間外加算", u"0005", u"02", Need::Time, {u"851100035"}, u"01", u"20240601", u"99999999"},
      {u"深夜加算", u"0005", u"02", Need::Time, {u"851100036"}, u"01", u"20240601", u"99999999"},
      {u"重複投薬・相互作用等防止加算",
       u"0006",
       u"00",
       Need::Reason,
       {u"820101030", u"820101031", u"820101032", u"820101034", u"820101256", u"820101257",
        u"830100775"},
       u"01",
       u"20240601",
       u"99999999"},
      // Abolished before the months the generator writes: never needed there.
      {u"在宅患者緊急訪問薬剤管理指導料１", u"0026", u"01", Need::Date, {u"850190262"}, u"01",
       u"20220401", u"20240531"},
  };
  return needs;
}

const std::vector<CommentCode>& CommentCodes() {
  static const std::vector<CommentCode> codes = {
      {u"810000001", u"10", u""},
      {u"820101030", u"20", u"：同種・同効の併用薬との重複投薬"},
      {u"820101031", u"20", u"：併用薬・飲食物等との相互作用"},
      {u"820101032", u"20", u"：過去のアレルギー歴、副作用歴"},
      {u"820101034", u"20", u"：授乳・妊婦への影響"},
      {u"820101256", u"20", u"：年齢や体重による影響"},
      {u"820101257", u"20", u"：肝機能、腎機能等による影響"},
      {u"830100775", u"30", u"：その他薬学的観点から必要と認める事項；"},
      {u"850100366", u"50", u"処方箋受付年月日（時間外加算）"},
      {u"850100367", u"50", u"処方箋受付年月日（休日加算）"},
      {u"850100368", u"50", u"処方箋受付年月日（深夜加算）"},
      {u"850100486", u"50", u"処方箋受付年月日（調剤基本料）"},
      {u"850190262", u"50", u"保険医から訪問指示があった年月日（夜間訪問加算）"},
      {u"851100035", u"51", u"処方箋受付時刻（時間外加算）"},
      {u"851100036", u"51", u"処方箋受付時刻（深夜加算）"},
      {u"851100065", u"51", u"処方箋受付時刻（同日１回目受付）"},
      {u"851100066", u"51", u"処方箋受付時刻（同日２回目以降受付）"},
  };
  return codes;
}

void WriteCommentMaster(RecordWriter& writer) {
  int order = 0;
  for (const CommentCode& c : CommentCodes()) {
    const QString code = QString::fromUtf16(c.code);
    const QString text = TextOf(c);
    std::vector<QString> values(30);
    values[0] = u"0"_qs;
    values[1] = u"C"_qs;
    values[2] = u"8"_qs;
    values[3] = QString::fromUtf16(c.pattern);
    values[4] = QString::number(code.mid(3).toInt());
    // The number after the three leading digits, without leading zeros: 850100366 gives 100366 and
    // 810000001 gives 1.
    values[5] = QString::number(text.size());
    // Counted on the expanded text, prefix included.
    values[6] = text;
    values[7] = u"0"_qs;
    // Index 8 is skipped and stays empty, as do 24 to 29.
    for (int i = 9; i <= 18; ++i) values[size_t(i)] = u"0"_qs;
    values[19] = code == u"810000001" ? u"0"_qs : u"1"_qs;
    values[20] = u"20240601"_qs;
    values[21] = u"99999999"_qs;
    values[22] = code;
    values[23] = QString::number(++order * 10000);
    // Rises with table order: 10000, 20000 and so on.
    WriteLine(writer, values);
  }
}

void WriteCommentRelations(const Catalogue& catalogue, RecordWriter& writer) {
  auto codeOf = [&catalogue](const char16_t* name) {
    // Numbered variants are passed over, and the first base act of that name wins.
    for (const Act& act : catalogue.master)
      if (act.base < 0 && act.name == QStringView(name)) return act.code;
    return QString();
  };
  // A line of 医科 first, as in the published table.
  WriteLine(writer, {u"0"_qs, u"1"_qs, u"0001"_qs, u"A000"_qs, u"01"_qs, u"111000110"_qs, {},
                     u"初診料"_qs, u"820100001"_qs, {},
                     u"ア　初診又は再診時に行った検査、画像診断の結果のみを聞きに来院"_qs,
                     u"20240601"_qs, u"99999999"_qs, u"00"_qs, u"1"_qs, u"0"_qs, u"000"_qs,
                     u"10000000"_qs});
  // Runs on across needs instead of restarting: eight lines precede the seven alternatives of
  // 0006, which therefore get 40000800 to 40001400.
  int order = 0;
  for (const CommentNeed& need : CommentNeeds()) {
    for (const char16_t* code : need.codes) {
      const CommentCode* comment = Find(code);
      WriteLine(writer,
                {u"0"_qs, u"4"_qs, QString::fromUtf16(need.item), u"00"_qs,
                 QString::fromUtf16(need.branch), codeOf(need.act), {},
                 QString::fromUtf16(need.act), QString::fromUtf16(code), {},
                 comment ? TextOf(*comment) : QString(), QString::fromUtf16(need.from),
                 QString::fromUtf16(need.until), QString::fromUtf16(need.condition), u"0"_qs,
                 u"0"_qs, u"000"_qs, QString::number(40000000 + 100 * order++)});
    }
  }
}

// Works on a copy and leaves other characters alone; '3' (0x33) becomes 0xFF13.
QString FullWidthDigits(const QString& digits) {
  QString text = digits;
  for (QChar& c : text)
    if (c >= u'0' && c <= u'9') c = QChar(c.unicode() - u'0' + 0xFF10);
  return text;
}

}  // namespace gen_month
