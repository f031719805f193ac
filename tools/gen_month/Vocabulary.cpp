/*
 * Supplies the names, institutions and summary texts as constant tables, handed out as spans over
 * static arrays, so nothing is copied and the views stay valid for the whole run. Summary texts
 * come in two kinds: general lines, and lines tied to a keyword, which TextsForKeyword looks up.
 * Each span takes its length from its array, so a new entry needs no count changed elsewhere.
 */
#include "Vocabulary.h"

#include <iterator>

namespace gen_month {

namespace {

// Code page 932 extension kanji (NEC and IBM rows) are written as escapes: an editor that
// normalises text would turn the compatibility ideographs into their unified forms.
const NamePart kFamily[] = {
    {u"山田", u"ﾔﾏﾀﾞ"},      {u"佐藤", u"ｻﾄｳ"},        {u"鈴木", u"ｽｽﾞｷ"},
    {u"高橋", u"ﾀｶﾊｼ"},      {u"\u9AD9橋", u"ﾀｶﾊｼ"},   {u"田中", u"ﾀﾅｶ"},
    {u"伊藤", u"ｲﾄｳ"},       {u"渡辺", u"ﾜﾀﾅﾍﾞ"},      {u"渡邊", u"ﾜﾀﾅﾍﾞ"},
    {u"山本", u"ﾔﾏﾓﾄ"},      {u"中村", u"ﾅｶﾑﾗ"},       {u"小林", u"ｺﾊﾞﾔｼ"},
    {u"加藤", u"ｶﾄｳ"},       {u"吉田", u"ﾖｼﾀﾞ"},       {u"山口", u"ﾔﾏｸﾞﾁ"},
    {u"松本", u"ﾏﾂﾓﾄ"},      {u"井上", u"ｲﾉｳｴ"},       {u"木村", u"ｷﾑﾗ"},
    {u"林", u"ﾊﾔｼ"},         {u"斎藤", u"ｻｲﾄｳ"},       {u"齋藤", u"ｻｲﾄｳ"},
    {u"清水", u"ｼﾐｽﾞ"},      {u"山崎", u"ﾔﾏｻﾞｷ"},      {u"山\uFA11", u"ﾔﾏｻﾞｷ"},
    {u"森", u"ﾓﾘ"},          {u"池田", u"ｲｹﾀﾞ"},       {u"橋本", u"ﾊｼﾓﾄ"},
    {u"阿部", u"ｱﾍﾞ"},       {u"石川", u"ｲｼｶﾜ"},       {u"\u5FB7永", u"ﾄｸﾅｶﾞ"},
    {u"徳永", u"ﾄｸﾅｶﾞ"},     {u"\u6FF5田", u"ﾊﾏﾀﾞ"},   {u"浜田", u"ﾊﾏﾀﾞ"},
    {u"\u6852原", u"ｸﾜﾊﾞﾗ"}, {u"\u6801田", u"ﾔﾅｷﾞﾀﾞ"}, {u"宮崎", u"ﾐﾔｻﾞｷ"},
    {u"宮\uFA11", u"ﾐﾔｻﾞｷ"}, {u"大\uFA10", u"ｵｵﾂｶ"},   {u"大塚", u"ｵｵﾂｶ"},
    {u"\uFA19田", u"ｶﾝﾀﾞ"},  {u"\uFA1B田", u"ﾌｸﾀﾞ"},   {u"草\u5F45", u"ｸｻﾅｷﾞ"},
    {u"\u7028戸", u"ｾﾄ"},    {u"前田", u"ﾏｴﾀﾞ"},       {u"藤田", u"ﾌｼﾞﾀ"},
    {u"岡田", u"ｵｶﾀﾞ"},      {u"後藤", u"ｺﾞﾄｳ"},       {u"長谷川", u"ﾊｾｶﾞﾜ"},
    {u"村上", u"ﾑﾗｶﾐ"},      {u"近藤", u"ｺﾝﾄﾞｳ"},      {u"坂本", u"ｻｶﾓﾄ"},
    {u"遠藤", u"ｴﾝﾄﾞｳ"},     {u"青木", u"ｱｵｷ"},        {u"西村", u"ﾆｼﾑﾗ"},
    {u"藤井", u"ﾌｼﾞｲ"},      {u"太田", u"ｵｵﾀ"},        {u"三浦", u"ﾐｳﾗ"},
    {u"岡本", u"ｵｶﾓﾄ"},      {u"松田", u"ﾏﾂﾀﾞ"},       {u"中川", u"ﾅｶｶﾞﾜ"},
    {u"小川", u"ｵｶﾞﾜ"},      {u"辻", u"ﾂｼﾞ"},          {u"長谷部", u"ﾊｾﾍﾞ"},
};

// Some names appear twice with the same kana but a different form of the kanji, such as 隆 and
// U+F9DC, both read ﾀｶｼ. A voiced mark is a character of its own in half-width kana, so ｶｽﾞｺ has
// four.
const NamePart kGiven[] = {
    {u"太郎", u"ﾀﾛｳ"},     {u"花子", u"ﾊﾅｺ"},     {u"一郎", u"ｲﾁﾛｳ"},     {u"隆", u"ﾀｶｼ"},
    {u"\uF9DC", u"ﾀｶｼ"},   {u"隆之", u"ﾀｶﾕｷ"},    {u"\uF9DC之", u"ﾀｶﾕｷ"}, {u"晴美", u"ﾊﾙﾐ"},
    {u"\uFA12美", u"ﾊﾙﾐ"}, {u"\u663B", u"ｱｷﾗ"},   {u"美智子", u"ﾐﾁｺ"},    {u"和子", u"ｶｽﾞｺ"},
    {u"洋子", u"ﾖｳｺ"},     {u"幸子", u"ｻﾁｺ"},     {u"節子", u"ｾﾂｺ"},      {u"清", u"ｷﾖｼ"},
    {u"茂", u"ｼｹﾞﾙ"},      {u"博", u"ﾋﾛｼ"},       {u"実", u"ﾐﾉﾙ"},        {u"勇", u"ｲｻﾑ"},
    {u"正雄", u"ﾏｻｵ"},     {u"健一", u"ｹﾝｲﾁ"},    {u"誠", u"ﾏｺﾄ"},        {u"恵子", u"ｹｲｺ"},
    {u"久美子", u"ｸﾐｺ"},   {u"翔太", u"ｼｮｳﾀ"},    {u"陽菜", u"ﾋﾅ"},       {u"蓮", u"ﾚﾝ"},
    {u"結衣", u"ﾕｲ"},      {u"大翔", u"ﾋﾛﾄ"},     {u"悠真", u"ﾕｳﾏ"},      {u"芽依", u"ﾒｲ"},
    {u"龍一", u"ﾘｭｳｲﾁ"},   {u"\u5FB7子", u"ﾉﾘｺ"}, {u"文子", u"ﾌﾐｺ"},      {u"千代", u"ﾁﾖ"},
    {u"ハル", u"ﾊﾙ"},      {u"トメ", u"ﾄﾒ"},      {u"進", u"ｽｽﾑ"},        {u"昭二", u"ｼｮｳｼﾞ"},
};

// No entry holds a half-width comma or double quote. Keep it so for text that goes through
// RecordWriter, which copies fields without escaping them.
const char16_t* const kInstitutions[] = {
    u"山田内科クリニック",
    u"中央総合病院",
    u"さくら整形外科",
    u"みどり小児科医院",
    u"駅前皮膚科",
    u"ひがし眼科",
    u"\u9AD9橋耳鼻咽喉科",
    u"市立病院",
    u"医科大学附属病院",
    u"佐藤医院",
    u"北町診療所",
    u"南台ファミリークリニック",
    u"西口メンタルクリニック",
    u"青葉循環器内科",
    u"\uFA11山クリニック",
    u"医療法人社団　若葉会　若葉内科",
    u"港町泌尿器科",
    u"あおぞら在宅診療所",
    u"川沿い消化器内科",
    u"たんぽぽ歯科医院",
    u"東京第一病院",
    u"丘の上整形外科クリニック",
    u"すずらん産婦人科",
    u"森の診療所",
};

const char16_t* const kGeneral[] = {
    u"残薬調整のため日数変更",
    u"後発医薬品への変更不可（処方医の指示）",
    u"長期旅行のため９０日分投薬",
    u"処方医に確認済み",
    u"残薬 ７日分あり　調整済",
    u"粉砕指示あり",
    u"分割調剤（２回目）",
    u"処方箋の使用期間延長（処方医了承）",
    u"患者希望により先発医薬品",
    u"湿布薬　月７０枚超：疼痛持続のため",
    u"配達 あり",
    u"リフィル処方箋（１回目）",
    u"投与日数　上限超過：海外渡航のため",
    u"２４時間対応　連絡先を説明",
    u"ＯＤ錠へ変更（処方医了承）",
};

// A half-width space may follow the keyword, as in the third text: the keyword then still stands
// in the first piece.
const char16_t* const kWith1[] = {
    u"一包化：嚥下困難のため",
    u"一包化：服薬管理困難（認知機能低下）のため",
    u"一包化 手指の麻痺のため",
    u"一包化：多剤服用による飲み間違い防止",
};
// The first text writes the full-width digit １ where the keyword has the kanji 一; the second hides
// the keyword behind a half-width space.
const char16_t* const kWithout1[] = {u"１包化：認知症のため", u"処方医指示 一包化"};

const char16_t* const kWith2[] = {u"麻薬：オキシコドン錠　残薬確認済", u"麻薬：保管方法を指導",
                                  u"麻薬 廃棄方法を説明"};
// Speaks of an opioid but never uses the word 麻薬, so the keyword is absent.
const char16_t* const kWithout2[] = {u"オピオイド：保管方法を指導"};

const char16_t* const kWith3[] = {u"嚥下困難者用製剤加算：錠剤の嚥下困難のため粉砕",
                                  u"嚥下機能低下のため散剤へ変更"};
// The first text describes the same difficulty in other words; the second has 嚥下 only after the
// space.
const char16_t* const kWithout3[] = {u"飲み込みが困難なため粉砕", u"粉砕 嚥下困難"};

const char16_t* const kWith4[] = {u"疑義照会：併用薬と相互作用のため減量",
                                  u"疑義照会により重複投薬を削除（他院処方）",
                                  u"疑義照会 腎機能低下のため用量変更"};
const char16_t* const kWithout4[] = {u"重複投薬：他院処方と重複のため削除", u"処方医へ 疑義照会"};

// The keyword need not open the text: 外来服薬支援 holds 服薬支援 from its third character on.
const char16_t* const kWith5[] = {u"外来服薬支援：持参薬を整理し服薬カレンダーで管理",
                                  u"服薬支援：残薬を整理"};
const char16_t* const kWithout5[] = {u"持参薬整理：お薬カレンダー使用"};

const char16_t* const kWith6[] = {u"情報提供：処方医へ服薬状況を文書で提供",
                                  u"情報提供（ケアマネジャーへ）"};
const char16_t* const kWithout6[] = {u"処方医へ文書で報告"};

const char16_t* const kWith7[] = {u"緊急訪問：主治医の指示により訪問", u"緊急訪問　疼痛増悪のため"};
// Differs from the keyword 緊急訪問 in its first two characters only.
const char16_t* const kWithout7[] = {u"臨時訪問：主治医の指示"};

// Each row ties a keyword to its two arrays, which may differ in length: 一包化 has four texts with
// it and two without. The keyword must be spelled exactly as in the texts of the first array.
const KeywordTexts kKeywordTexts[] = {
    {u"一包化", kWith1, kWithout1},   {u"麻薬", kWith2, kWithout2},
    {u"嚥下", kWith3, kWithout3},     {u"疑義照会", kWith4, kWithout4},
    {u"服薬支援", kWith5, kWithout5}, {u"情報提供", kWith6, kWithout6},
    {u"緊急訪問", kWith7, kWithout7},
};

}  // namespace

std::span<const NamePart> FamilyNames() { return kFamily; }
std::span<const NamePart> GivenNames() { return kGiven; }
std::span<const char16_t* const> Institutions() { return kInstitutions; }
std::span<const char16_t* const> GeneralSummaries() { return kGeneral; }

// Compares the whole keyword, so 一包 finds nothing although 一包化 is in the table. The result points
// into the static table: callers must check it for nullptr and must not free it.
const KeywordTexts* TextsForKeyword(QStringView keyword) {
  for (const KeywordTexts& texts : kKeywordTexts)
    if (keyword == QStringView(texts.keyword)) return &texts;
  return nullptr;
}

}  // namespace gen_month
