/*
 * Builds a synthetic fee master, a list of billable acts with codes, names, points and limits, and
 * writes it as fixed-position records. BuildCatalogue turns the table of base acts into the front
 * of the master, then pads it to the requested row count with numbered variants derived from those
 * base acts. It also makes a few acts whose codes are kept out of the master. WriteMaster takes
 * the finished catalogue and writes the master alone, sorted by code. Code uniqueness rests on
 * arithmetic shared by the table sizes, the slot prefixes and the variant limit, so a change to
 * one of them has to be checked against the others.
 */
#include "Catalogue.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "Comments.h"
#include "RecordWriter.h"

namespace gen_month {

namespace {

// One row of the table below, filled by position, so the field order here must match the rows. The
// last field has a default, which lets most rows leave it out. A null keyword means the act has
// none.
struct BaseAct {
  Slot slot;
  const char16_t* name;
  const char16_t* kana;
  int points;
  int rate;
  int upperPerReceipt;
  int upperPerReception;
  const char16_t* keyword;  // checked additions only
  bool infantOnly;
  TodaysPlace today = TodaysPlace::AsSlot;
};

// Text fields are written inside double quotes, as the public file does, so a kana name may
// hold a comma or a space.
const BaseAct kBaseActs[] = {
    {Slot::BasicFee, u"調剤基本料１", u"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ1", 45, 930, 0, 1, nullptr, false},
    {Slot::BasicFee, u"調剤基本料２", u"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ2", 29, 25, 0, 1, nullptr, false},
    {Slot::BasicFee, u"調剤基本料３（イ）", u"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ3(ｲ)", 24, 15, 0, 1, nullptr, false},
    {Slot::BasicFee, u"調剤基本料３（ロ）", u"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ3(ﾛ)", 19, 10, 0, 1, nullptr, false},
    {Slot::BasicFee, u"調剤基本料３（ハ）", u"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ3(ﾊ)", 35, 8, 0, 1, nullptr, false},
    {Slot::BasicFee, u"特別調剤基本料Ａ", u"ﾄｸﾍﾞﾂﾁｮｳｻﾞｲｷﾎﾝﾘｮｳA", 5, 5, 0, 1, nullptr, false},
    {Slot::BasicFee, u"特別調剤基本料Ｂ", u"ﾄｸﾍﾞﾂﾁｮｳｻﾞｲｷﾎﾝﾘｮｳB", 3, 3, 0, 1, nullptr, false},
    {Slot::BasicFee, u"調剤基本料（分割調剤）", u"ﾁｮｳｻﾞｲｷﾎﾝﾘｮｳ(ﾌﾞﾝｶﾂﾁｮｳｻﾞｲ)", 5, 4, 0, 1, nullptr,
     false},

    {Slot::BasicFeeAddition, u"地域支援体制加算１", u"ﾁｲｷｼｴﾝﾀｲｾｲｶｻﾝ1", 32, 1000, 0, 1, nullptr,
     false},
    {Slot::BasicFeeAddition, u"地域支援体制加算２", u"ﾁｲｷｼｴﾝﾀｲｾｲｶｻﾝ2", 40, 0, 0, 1, nullptr, false},
    {Slot::BasicFeeAddition, u"地域支援体制加算３", u"ﾁｲｷｼｴﾝﾀｲｾｲｶｻﾝ3", 10, 0, 0, 1, nullptr, false},
    {Slot::BasicFeeAddition, u"地域支援体制加算４", u"ﾁｲｷｼｴﾝﾀｲｾｲｶｻﾝ4", 32, 0, 0, 1, nullptr, false},
    {Slot::BasicFeeAddition, u"連携強化加算", u"ﾚﾝｹｲｷｮｳｶｶｻﾝ", 5, 1000, 0, 1, nullptr, false},
    {Slot::BasicFeeAddition, u"後発医薬品調剤体制加算１", u"ｺｳﾊﾂｲﾔｸﾋﾝﾁｮｳｻﾞｲﾀｲｾｲｶｻﾝ1", 21, 0, 0, 1,
     nullptr, false},
    {Slot::BasicFeeAddition, u"後発医薬品調剤体制加算２", u"ｺｳﾊﾂｲﾔｸﾋﾝﾁｮｳｻﾞｲﾀｲｾｲｶｻﾝ2", 28, 1000, 0,
     1, nullptr, false},
    {Slot::BasicFeeAddition, u"後発医薬品調剤体制加算３", u"ｺｳﾊﾂｲﾔｸﾋﾝﾁｮｳｻﾞｲﾀｲｾｲｶｻﾝ3", 30, 0, 0, 1,
     nullptr, false},
    {Slot::BasicFeeAddition, u"医療ＤＸ推進体制整備加算", u"ｲﾘｮｳDX ｽｲｼﾝﾀｲｾｲｾｲﾋﾞｶｻﾝ", 4, 350, 1, 1,
     nullptr, false},
    {Slot::BasicFeeAddition, u"在宅薬学総合体制加算１", u"ｻﾞｲﾀｸﾔｸｶﾞｸｿｳｺﾞｳﾀｲｾｲｶｻﾝ1", 15, 80, 0, 1,
     nullptr, false},
    {Slot::BasicFeeAddition, u"在宅薬学総合体制加算２", u"ｻﾞｲﾀｸﾔｸｶﾞｸｿｳｺﾞｳﾀｲｾｲｶｻﾝ2", 50, 0, 0, 1,
     nullptr, false},
    {Slot::BasicFeeAddition, u"後発医薬品減算", u"ｺｳﾊﾂｲﾔｸﾋﾝｹﾞﾝｻﾝ", -5, 0, 0, 1, nullptr, false},

    {Slot::DispensingFee, u"薬剤調製料（内服薬）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ﾅｲﾌｸﾔｸ)", 24, 700, 0, 3, nullptr,
     false},
    {Slot::DispensingFee, u"薬剤調製料（屯服薬）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ﾄﾝﾌﾟｸﾔｸ)", 21, 80, 0, 0, nullptr,
     false},
    {Slot::DispensingFee, u"薬剤調製料（浸煎薬）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ｼﾝｾﾝﾔｸ)", 190, 2, 0, 3, nullptr,
     false},
    {Slot::DispensingFee, u"薬剤調製料（湯薬）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ﾄｳﾔｸ)", 190, 3, 0, 3, nullptr,
     false},
    {Slot::DispensingFee, u"薬剤調製料（注射薬）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ﾁｭｳｼｬﾔｸ)", 26, 20, 0, 0, nullptr,
     false},
    {Slot::DispensingFee, u"薬剤調製料（外用薬）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ｶﾞｲﾖｳﾔｸ)", 10, 180, 0, 3,
     nullptr, false},
    {Slot::DispensingFee, u"薬剤調製料（内服用滴剤）", u"ﾔｸｻﾞｲﾁｮｳｾｲﾘｮｳ(ﾅｲﾌｸﾖｳﾃｷｻﾞｲ)", 10, 15, 0, 0,
     nullptr, false},

    {Slot::DispensingAddition, u"一包化加算", u"ｲｯﾎﾟｳｶｶｻﾝ", 34, 80, 0, 0, u"一包化", false},
    {Slot::DispensingAddition, u"麻薬加算", u"ﾏﾔｸｶｻﾝ", 70, 20, 0, 0, u"麻薬", false},
    {Slot::DispensingAddition, u"向精神薬加算", u"ｺｳｾｲｼﾝﾔｸｶｻﾝ", 8, 40, 0, 0, nullptr, false},
    {Slot::DispensingAddition, u"覚醒剤原料加算", u"ｶｸｾｲｻﾞｲｹﾞﾝﾘｮｳｶｻﾝ", 8, 2, 0, 0, nullptr, false},
    {Slot::DispensingAddition, u"毒薬加算", u"ﾄﾞｸﾔｸｶｻﾝ", 8, 3, 0, 0, nullptr, false},
    {Slot::DispensingAddition, u"嚥下困難者用製剤加算", u"ｴﾝｹﾞｺﾝﾅﾝｼｬﾖｳｾｲｻﾞｲｶｻﾝ", 80, 30, 1, 0,
     u"嚥下", false},
    {Slot::DispensingAddition, u"自家製剤加算（内服薬）", u"ｼﾞｶｾｲｻﾞｲｶｻﾝ(ﾅｲﾌｸﾔｸ)", 20, 10, 0, 0,
     nullptr, false},
    {Slot::DispensingAddition, u"自家製剤加算（屯服薬）", u"ｼﾞｶｾｲｻﾞｲｶｻﾝ(ﾄﾝﾌﾟｸﾔｸ)", 90, 3, 0, 0,
     nullptr, false},
    {Slot::DispensingAddition, u"自家製剤加算（外用薬）", u"ｼﾞｶｾｲｻﾞｲｶｻﾝ(ｶﾞｲﾖｳﾔｸ)", 90, 5, 0, 0,
     nullptr, false},
    {Slot::DispensingAddition, u"計量混合調剤加算（液剤）", u"ｹｲﾘｮｳｺﾝｺﾞｳﾁｮｳｻﾞｲｶｻﾝ(ｴｷｻﾞｲ)", 35, 8, 0,
     0, nullptr, false},
    {Slot::DispensingAddition, u"計量混合調剤加算（散剤又は顆粒剤）",
     u"ｹｲﾘｮｳｺﾝｺﾞｳﾁｮｳｻﾞｲｶｻﾝ(ｻﾝｻﾞｲ,ｶﾘｭｳｻﾞｲ)", 45, 10, 0, 0, nullptr, false},
    {Slot::DispensingAddition, u"計量混合調剤加算（軟・硬膏剤）", u"ｹｲﾘｮｳｺﾝｺﾞｳﾁｮｳｻﾞｲｶｻﾝ(ﾅﾝｺｳｻﾞｲ)",
     80, 5, 0, 0, nullptr, false},
    {Slot::DispensingAddition, u"無菌製剤処理加算（中心静脈栄養法用輸液）",
     u"ﾑｷﾝｾｲｻﾞｲｼｮﾘｶｻﾝ(ﾁｭｳｼﾝｼﾞｮｳﾐｬｸ)", 69, 1, 0, 0, nullptr, false},

    {Slot::TimeAddition, u"時間外加算", u"ｼﾞｶﾝｶﾞｲｶｻﾝ", 0, 30, 0, 1, nullptr, false},
    {Slot::TimeAddition, u"休日加算", u"ｷｭｳｼﾞﾂｶｻﾝ", 0, 8, 0, 1, nullptr, false},
    {Slot::TimeAddition, u"深夜加算", u"ｼﾝﾔｶｻﾝ", 0, 2, 0, 1, nullptr, false},
    {Slot::TimeAddition, u"夜間・休日等加算", u"ﾔｶﾝ,ｷｭｳｼﾞﾂﾄｳｶｻﾝ", 40, 40, 0, 1, nullptr, false,
     TodaysPlace::KiBasicAddition},

    {Slot::Management, u"調剤管理料（内服薬）", u"ﾁｮｳｻﾞｲｶﾝﾘﾘｮｳ(ﾅｲﾌｸﾔｸ)", 60, 850, 0, 0, nullptr,
     false, TodaysPlace::CzManagementFee},
    {Slot::Management, u"調剤管理料（その他）", u"ﾁｮｳｻﾞｲｶﾝﾘﾘｮｳ(ｿﾉﾀ)", 4, 150, 0, 0, nullptr, false,
     TodaysPlace::CzManagementFee},
    {Slot::Management, u"調剤管理加算", u"ﾁｮｳｻﾞｲｶﾝﾘｶｻﾝ", 3, 60, 0, 1, nullptr, false},
    {Slot::Management, u"医療情報取得加算", u"ｲﾘｮｳｼﾞｮｳﾎｳｼｭﾄｸｶｻﾝ", 1, 300, 1, 1, nullptr, false},
    {Slot::Management, u"服薬管理指導料１", u"ﾌｸﾔｸｶﾝﾘｼﾄﾞｳﾘｮｳ1", 45, 600, 0, 1, nullptr, false},
    {Slot::Management, u"服薬管理指導料２", u"ﾌｸﾔｸｶﾝﾘｼﾄﾞｳﾘｮｳ2", 59, 250, 0, 1, nullptr, false},
    {Slot::Management, u"服薬管理指導料３", u"ﾌｸﾔｸｶﾝﾘｼﾄﾞｳﾘｮｳ3", 45, 10, 0, 1, nullptr, false},
    {Slot::Management, u"服薬管理指導料（特例）", u"ﾌｸﾔｸｶﾝﾘｼﾄﾞｳﾘｮｳ(ﾄｸﾚｲ)", 13, 10, 0, 1, nullptr,
     false},
    {Slot::Management, u"かかりつけ薬剤師指導料", u"ｶｶﾘﾂｹﾔｸｻﾞｲｼｼﾄﾞｳﾘｮｳ", 76, 40, 0, 1, nullptr,
     false},
    {Slot::Management, u"かかりつけ薬剤師包括管理料", u"ｶｶﾘﾂｹﾔｸｻﾞｲｼﾎｳｶﾂｶﾝﾘﾘｮｳ", 291, 2, 0, 1,
     nullptr, false},
    {Slot::Management, u"麻薬管理指導加算", u"ﾏﾔｸｶﾝﾘｼﾄﾞｳｶｻﾝ", 22, 10, 0, 1, nullptr, false},
    {Slot::Management, u"特定薬剤管理指導加算１", u"ﾄｸﾃｲﾔｸｻﾞｲｶﾝﾘｼﾄﾞｳｶｻﾝ1", 10, 40, 0, 1, nullptr,
     false},
    {Slot::Management, u"特定薬剤管理指導加算２", u"ﾄｸﾃｲﾔｸｻﾞｲｶﾝﾘｼﾄﾞｳｶｻﾝ2", 100, 5, 1, 1, nullptr,
     false},
    {Slot::Management, u"特定薬剤管理指導加算３", u"ﾄｸﾃｲﾔｸｻﾞｲｶﾝﾘｼﾄﾞｳｶｻﾝ3", 5, 10, 0, 1, nullptr,
     false},
    {Slot::Management, u"乳幼児服薬指導加算", u"ﾆｭｳﾖｳｼﾞﾌｸﾔｸｼﾄﾞｳｶｻﾝ", 12, 600, 0, 1, nullptr, true},
    {Slot::Management, u"小児特定加算", u"ｼｮｳﾆﾄｸﾃｲｶｻﾝ", 350, 20, 0, 1, nullptr, true},
    {Slot::Management, u"吸入薬指導加算", u"ｷｭｳﾆｭｳﾔｸｼﾄﾞｳｶｻﾝ", 30, 15, 1, 1, nullptr, false},
    {Slot::Management, u"重複投薬・相互作用等防止加算", u"ｼﾞｭｳﾌｸﾄｳﾔｸ,ｿｳｺﾞｻﾖｳﾄｳﾎﾞｳｼｶｻﾝ", 40, 50, 0,
     1, u"疑義照会", false},
    {Slot::Management, u"外来服薬支援料１", u"ｶﾞｲﾗｲﾌｸﾔｸｼｴﾝﾘｮｳ1", 185, 30, 1, 1, u"服薬支援", false},
    {Slot::Management, u"外来服薬支援料２", u"ｶﾞｲﾗｲﾌｸﾔｸｼｴﾝﾘｮｳ2", 34, 40, 0, 1, nullptr, false,
     TodaysPlace::CzOutpatientSupport},
    {Slot::Management, u"服用薬剤調整支援料１", u"ﾌｸﾖｳﾔｸｻﾞｲﾁｮｳｾｲｼｴﾝﾘｮｳ1", 125, 3, 1, 1, nullptr,
     false},
    {Slot::Management, u"服用薬剤調整支援料２", u"ﾌｸﾖｳﾔｸｻﾞｲﾁｮｳｾｲｼｴﾝﾘｮｳ2", 100, 2, 1, 1, nullptr,
     false},
    {Slot::Management, u"調剤後薬剤管理指導料", u"ﾁｮｳｻﾞｲｺﾞﾔｸｻﾞｲｶﾝﾘｼﾄﾞｳﾘｮｳ", 60, 3, 1, 1, nullptr,
     false},
    {Slot::Management, u"在宅患者訪問薬剤管理指導料１", u"ｻﾞｲﾀｸｶﾝｼﾞｬﾎｳﾓﾝﾔｸｻﾞｲｶﾝﾘｼﾄﾞｳﾘｮｳ1", 650, 5,
     4, 1, nullptr, false},
    {Slot::Management, u"在宅患者緊急訪問薬剤管理指導料１", u"ｻﾞｲﾀｸｶﾝｼﾞｬｷﾝｷｭｳﾎｳﾓﾝﾔｸｻﾞｲｶﾝﾘｼﾄﾞｳﾘｮｳ1",
     500, 10, 4, 1, u"緊急訪問", false},
    {Slot::Management, u"経管投薬支援料", u"ｹｲｶﾝﾄｳﾔｸｼｴﾝﾘｮｳ", 100, 2, 1, 1, nullptr, false},
    {Slot::Management, u"在宅患者重複投薬・相互作用等防止管理料",
     u"ｻﾞｲﾀｸｶﾝｼﾞｬｼﾞｭｳﾌｸﾄｳﾔｸ,ｿｳｺﾞｻﾖｳﾄｳﾎﾞｳｼｶﾝﾘﾘｮｳ", 40, 2, 0, 1, nullptr, false},

    // 調剤管理料's own 時間外等加算, recorded in today's layout only: in step with the time
    // additions above (時間外, 休日, 深夜).
    {Slot::ManagementTimeAddition, u"時間外加算（調剤管理料）", u"ｼﾞｶﾝｶﾞｲｶｻﾝ(ﾁｮｳｻﾞｲｶﾝﾘﾘｮｳ)", 100, 0, 0,
     1, nullptr, false},
    {Slot::ManagementTimeAddition, u"休日加算（調剤管理料）", u"ｷｭｳｼﾞﾂｶｻﾝ(ﾁｮｳｻﾞｲｶﾝﾘﾘｮｳ)", 140, 0, 0, 1,
     nullptr, false},
    {Slot::ManagementTimeAddition, u"深夜加算（調剤管理料）", u"ｼﾝﾔｶｻﾝ(ﾁｮｳｻﾞｲｶﾝﾘﾘｮｳ)", 200, 0, 0, 1,
     nullptr, false},

    {Slot::SummaryManagement, u"服薬情報等提供料１", u"ﾌｸﾔｸｼﾞｮｳﾎｳﾄｳﾃｲｷｮｳﾘｮｳ1", 30, 10, 1, 1,
     nullptr, false},
    {Slot::SummaryManagement, u"服薬情報等提供料２", u"ﾌｸﾔｸｼﾞｮｳﾎｳﾄｳﾃｲｷｮｳﾘｮｳ2", 20, 20, 1, 1,
     u"情報提供", false},
    {Slot::SummaryManagement, u"服薬情報等提供料３", u"ﾌｸﾔｸｼﾞｮｳﾎｳﾄｳﾃｲｷｮｳﾘｮｳ3", 50, 3, 1, 1, nullptr,
     false},
    {Slot::SummaryManagement, u"外来服薬支援料（施設連携）", u"ｶﾞｲﾗｲﾌｸﾔｸｼｴﾝﾘｮｳ(ｼｾﾂﾚﾝｹｲ)", 50, 3, 1,
     1, nullptr, false},
    {Slot::SummaryManagement, u"退院時共同指導料", u"ﾀｲｲﾝｼﾞｷｮｳﾄﾞｳｼﾄﾞｳﾘｮｳ", 600, 2, 1, 1, nullptr,
     false},
    {Slot::SummaryManagement, u"服薬管理指導料（情報通信機器）", u"ﾌｸﾔｸｶﾝﾘｼﾄﾞｳﾘｮｳ(ｼﾞｮｳﾎｳﾂｳｼﾝｷｷ)",
     45, 5, 0, 1, nullptr, false},
};

// BuildCatalogue also uses this count as the boundary in the master: positions below it are base
// acts in table order, positions from it on are variants.
constexpr int kBaseCount = static_cast<int>(std::size(kBaseActs));
// Base codes lie 10,000 apart and variants step by 10, so variant offsets run from 10 to 9,990. A
// thousandth variant would add 10,000 and land on the code of the next base act.
constexpr int kMaxVariants = 999;

// Suffixes of the numbered variants. An empty kana suffix keeps the base act's kana name, so
// two rows share one kana name (the import orders them by row number).
struct Suffix {
  // Both parts are appended to the base act's own name and kana name, so they carry their own
  // brackets.
  const char16_t* name;
  const char16_t* kana;
};
// The position is the variant number: entry 0 names the first variant of each base act, entry 1
// the second. Inserting or reordering entries renames variants whose codes stay the same, and a
// longer list makes the plain numbering start later.
const Suffix kSuffixes[] = {
    {u"（届出）", u""},
    {u"（イ）", u"(ｲ)"},
    {u"（ロ）", u"(ﾛ)"},
    {u"（特例）", u"(ﾄｸﾚｲ)"},
    {u"（減算）", u"(ｹﾞﾝｻﾝ)"},
    {u"（在宅）", u"(ｻﾞｲﾀｸ)"},
    {u"（注１）", u""},
    {u"（情報通信機器）", u"(ｼﾞｮｳﾎｳﾂｳｼﾝｷｷ)"},
    {u"（分割調剤）", u"(ﾌﾞﾝｶﾂ)"},
    {u"（同一建物）", u"(ﾄﾞｳｲﾂﾀﾃﾓﾉ)"},
    {u"（経過措置）", u""},
    {u"（ハ）", u"(ﾊ)"},
};
constexpr int kSuffixCount = static_cast<int>(std::size(kSuffixes));

// Gives the two leading digits of the nine-digit code. Two pairs of slots share a prefix (43 and
// 45), and BuildCatalogue keeps them apart by giving the time additions a later block of numbers.
// The switch has no default label, so a compiler can warn when a new slot is not handled; 49
// covers a value outside the listed ones.
int Prefix(Slot slot) {
  switch (slot) {
    case Slot::BasicFee:
      return 41;
    case Slot::DispensingFee:
      return 42;
    case Slot::DispensingAddition:
      return 43;
    case Slot::TimeAddition:
      return 43;
    case Slot::BasicFeeAddition:
      return 44;
    case Slot::Management:
      return 45;
    case Slot::SummaryManagement:
      return 46;
    case Slot::ManagementTimeAddition:
      return 45;
  }
  return 49;
}

// Gives the act kind written as field 27. It cannot be worked out from the prefix: additions to
// the basic fee have prefix 44 but kind 6, while management has prefix 45 and kind 4. Both time
// addition slots take the kind of the slot whose prefix they share.
int Kind(Slot slot) {
  switch (slot) {
    case Slot::BasicFee:
      return 1;
    case Slot::DispensingFee:
      return 2;
    case Slot::DispensingAddition:
      return 3;
    case Slot::TimeAddition:
      return 3;
    case Slot::Management:
      return 4;
    case Slot::SummaryManagement:
      return 5;
    case Slot::BasicFeeAddition:
      return 6;
    case Slot::ManagementTimeAddition:
      return 4;
  }
  return 9;
}

// Used for the bracketed number in a variant's name; the kana name takes the plain digits instead.
QString FullWidthNumber(int n) { return FullWidthDigits(QString::number(n)); }

}  // namespace

// The base acts are added whatever row count is asked for, so a smaller request still yields this
// many rows.
int MinimumMasterRows() { return kBaseCount; }
// Each base act counts once for itself and once for each of its variants. Beyond this total,
// variant codes would start to repeat base codes.
int MaximumMasterRows() { return kBaseCount * (kMaxVariants + 1); }

// Fills the master in two passes, base acts first and variants after, because the second pass
// reads its base acts back by position. The acts in the absent list follow the same code scheme
// but lie far above the range the master uses.
Catalogue BuildCatalogue(int rows) {
  Catalogue catalogue;
  catalogue.master.reserve(rows);
  // One running number for each slot, indexed by the slot's enum value, so those values must stay
  // below 9.
  int serial[9] = {};
  for (const BaseAct& b : kBaseActs) {
    Act act;
    act.slot = b.slot;
    // Time additions take their own block of their range.
    const int block = b.slot == Slot::TimeAddition ? 50 : b.slot == Slot::ManagementTimeAddition ? 60 : 0;
    // Numbers follow table order within a slot, so a row inserted in the middle shifts the codes
    // of later rows of that slot. With prefix 43, dispensing additions count from 0 and time
    // additions from 50. The slot that shares a prefix must therefore stay below 50 rows for 43,
    // and below 60 for 45.
    const int index = serial[static_cast<int>(b.slot)]++ + block;
    // The first basic fee has prefix 41 and index 0: 410,000,000 + 1,000,000 + 10,000 gives
    // 411010000. The first time addition has index 50 and gets 431510000. The last four digits
    // stay zero to leave room for the variants.
    act.code = QString::number(Prefix(b.slot) * 10'000'000LL + 1'000'000 + (index + 1) * 10'000);
    act.name = QString::fromUtf16(b.name);
    act.kana = QString::fromUtf16(b.kana);
    act.points = b.points;
    act.kind1 = Kind(b.slot);
    // The last digit of the index, so the block offsets of 50 and 60 do not change it. It repeats
    // from the eleventh row of a slot on.
    act.kind2 = index % 10;
    act.upperPerReceipt = b.upperPerReceipt;
    act.upperPerReception = b.upperPerReception;
    act.rate = b.rate;
    act.infantOnly = b.infantOnly;
    act.today = b.today;
    // An act without a keyword keeps the value a new Act starts with.
    if (b.keyword) act.keyword = QString::fromUtf16(b.keyword);
    catalogue.master.push_back(std::move(act));
  }
  // Variants are dealt out in rounds: every base act gets its first variant before one gets a
  // second. With 80 base acts, row 80 is variant 0 of act 0, row 159 is variant 0 of act 79 and
  // row 160 is variant 1 of act 0. The loop does not run when the base acts already fill the
  // request.
  for (int row = kBaseCount; row < rows; ++row) {
    const int baseIndex = (row - kBaseCount) % kBaseCount;
    const int variant = (row - kBaseCount) / kBaseCount;  // 0, 1, ...
    // This reference must not be used after the push_back below, which may move the master's
    // storage.
    const Act& base = catalogue.master[baseIndex];
    // Slot, first kind, both upper limits, the infant flag and today's place carry over unchanged;
    // the lines below replace the rest.
    Act act = base;
    // The + 1 keeps variant 0 off the base act's own code: 411010000 yields 411010010, then
    // 411010020.
    act.code = QString::number(base.code.toLongLong() + (variant + 1) * 10);
    if (variant < kSuffixCount) {
      act.name = base.name + QString::fromUtf16(kSuffixes[variant].name);
      act.kana = base.kana + QString::fromUtf16(kSuffixes[variant].kana);
    } else {
      // Reached once the suffixes run out. The number counts from 1, so with twelve suffixes the
      // first act named this way, variant 12, is numbered 13.
      act.name = base.name + u'（' + FullWidthNumber(variant + 1) + u'）';
      act.kana = base.kana + u'(' + QString::number(variant + 1) + u')';
    }
    // Variants cycle through the same points, a fifth less, and two more. A base of 45 gives 45,
    // 36 and 47, and a base of 24 gives 24, 20 and 26 because the division drops the fraction. The
    // floor of 0 matters for the one act with negative points: its variants all come out as 0.
    act.points = std::max(0, base.points + (variant % 3 == 1 ? -base.points / 5 : variant % 3));
    act.kind2 = (base.kind2 + variant + 1) % 10;
    // Rate and keyword belong to the base act alone, so a variant must not inherit them from the
    // copy.
    act.rate = 0;
    act.keyword.clear();
    // Position of the base act in the master. WriteMaster tells variants from base acts by this
    // value not being negative, and base acts keep the value a new Act starts with.
    act.base = baseIndex;
    catalogue.master.push_back(std::move(act));
  }
  // Codes the master lacks: a receipt may carry an act of an older or newer fee table.
  for (Slot slot :
       {Slot::BasicFee, Slot::DispensingFee, Slot::DispensingAddition, Slot::TimeAddition,
        Slot::Management, Slot::SummaryManagement, Slot::BasicFeeAddition,
        Slot::ManagementTimeAddition}) {
    Act act;
    act.slot = slot;
    // Basic fees get 419990000 plus ten times the slot value. Master codes under a prefix end
    // below 1,640,000 after the first two digits, so 9,990,000 cannot meet them. The slot value
    // separates the slots that share a prefix.
    act.code =
        QString::number(Prefix(slot) * 10'000'000LL + 9'990'000 + static_cast<int>(slot) * 10);
    // Names, kana names and kinds are left as a new Act has them, since these acts are not written
    // to the master.
    act.points = 10;
    catalogue.absent.push_back(std::move(act));
  }
  return catalogue;
}

// Writes one record of fields 0 to 64 for each act in the master. Fields are identified by
// position alone, so each Add call and each filler loop must keep its exact count, or all later
// fields shift.
void WriteMaster(const Catalogue& catalogue, RecordWriter& writer) {
  // Positions are sorted rather than the acts themselves: the catalogue stays unchanged and the
  // base positions stored in variants remain valid.
  std::vector<int> order(catalogue.master.size());
  std::iota(order.begin(), order.end(), 0);
  // Codes are compared as text, which matches numeric order because they all have nine digits.
  // Sorting brings each base act directly before its own variants, which the master holds in
  // separate rounds. Codes are unique, so the unstable sort still gives one fixed order.
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return catalogue.master[a].code < catalogue.master[b].code; });
  int published = 0;
  for (int i : order) {
    const Act& act = catalogue.master[i];
    writer.Begin(act.base < 0 ? u"0" : u"1");  // 0 change kind
    writer.Add(u"Y");                          // 1 master kind
    writer.Add(act.code);                      // 2 code
    // Lengths count UTF-16 units. In half-width kana a voicing mark is a unit of its own, so
    // 調剤基本料１ has length 6 and its kana name 13.
    writer.AddNumber(act.name.size());         // 3 name length
    writer.AddQuoted(act.name);                // 4 name
    writer.AddNumber(act.kana.size());         // 5 kana length
    writer.AddQuoted(act.kana);                // 6 kana name
    writer.Add(u"0");                          // 7 data standard code
    writer.Add(u"0");                          // 8 its name length
    writer.AddQuoted(u"");                     // 9 its name
    writer.Add(u"3");                          // 10 points kind
    writer.AddNumber(act.points);              // 11 points
    for (int f = 12; f <= 26; ++f)             // 12-26 flags
      writer.Add(f == 13 && act.slot == Slot::TimeAddition ? u"1" : u"0");
    writer.AddNumber(act.kind1);  // 27 act kind 1
    writer.AddNumber(act.kind2);  // 28 act kind 2
    // Positions 32, 36, 40 and 44 are left empty, the others hold 0.
    for (int f = 29; f <= 45; ++f) writer.Add(f % 4 == 0 ? u"" : u"0");
    writer.AddNumber(act.upperPerReceipt);              // 46 upper count per receipt
    // A limit of 0 stands for no limit, and then the unit is 0 too.
    writer.Add(act.upperPerReceipt > 0 ? u"1" : u"0");  // 47 its unit
    writer.AddNumber(act.upperPerReception);            // 48 upper count per reception
    for (int f = 49; f <= 56; ++f) writer.Add(u"0");
    // Variants carry the later date, in step with the change kind of 1 in their field 0.
    writer.Add(act.base < 0 ? u"20240601" : u"20241001");  // 57 changed on
    writer.Add(u"99999999");                               // 58 abolished on
    // Follows the sorted order in steps of ten: the first record gets 10, the second 20.
    writer.AddNumber(++published * 10);                    // 59 publication order
    writer.AddQuoted(act.name);                            // 60 full name
    writer.AddEmpty();                                     // 61
    writer.Add(u"0");                                      // 62
    writer.AddEmpty();                                     // 63
    writer.Add(u"0");                                      // 64
    writer.End();
  }
}

}  // namespace gen_month
