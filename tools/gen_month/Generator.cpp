#include "Generator.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>

#include "Catalogue.h"
#include "Comments.h"
#include "Random.h"
#include "RecordWriter.h"
#include "Vocabulary.h"

namespace gen_month {

namespace {

// Slots a record offers. The claims format fixes them: ten dispensing-fee additions in CZ,
// twelve management codes, three summary-management codes and basic-fee additions in KI, four
// in the older layout and ten in today's.
constexpr int kCzAdditions = 10;
constexpr int kManagement = 12;
constexpr int kSummaryManagement = 3;
constexpr int kOlderBasicAdditions = 4;
constexpr int kBasicAdditions = 10;
constexpr int kMaxDrugs = 6;
constexpr int kMaxSummaries = 3;
constexpr int kRecentPatients = 4096;

// How the summary of a receipt treats one checked addition it carries.
enum class Justification { WithKeyword, WithoutKeyword, NoSummary };

// One cycle of the choices, so that every kind occurs early: with, without, none, then
// mostly with.
constexpr Justification kJustificationCycle[20] = {
    Justification::WithKeyword,    Justification::WithoutKeyword, Justification::NoSummary,
    Justification::WithKeyword,    Justification::WithKeyword,    Justification::WithKeyword,
    Justification::WithKeyword,    Justification::WithKeyword,    Justification::WithKeyword,
    Justification::WithKeyword,    Justification::WithKeyword,    Justification::WithKeyword,
    Justification::WithKeyword,    Justification::WithKeyword,    Justification::WithKeyword,
    Justification::WithoutKeyword, Justification::WithoutKeyword, Justification::WithoutKeyword,
    Justification::NoSummary,      Justification::NoSummary,
};

// Era-coded dates: the era digit (1 明治 ... 5 令和) and the year within the era.
struct EraYear {
  int era;
  int year;
};

EraYear ToEra(int year, int month, int day) {
  const int ymd = year * 10000 + month * 100 + day;
  if (ymd >= 20190501) return {5, year - 2018};
  if (ymd >= 19890108) return {4, year - 1988};
  if (ymd >= 19261225) return {3, year - 1925};
  if (ymd >= 19120730) return {2, year - 1911};
  return {1, year - 1867};
}

int WesternYear(int era, int year) {
  static const int kOffsets[] = {0, 1867, 1911, 1925, 1988, 2018};
  return kOffsets[era] + year;
}

struct Patient {
  QString name;
  QString kana;   // half-width katakana
  int birth = 0;  // GYYMMDD, or YYYYMMDD for a Western date
  int birthYear = 0;
  int sex = 1;
  int institution = 0;
  qint64 insuredNumber = 0;
};

struct CzLine {
  int day = 0;
  int reception = 0;  // 処方箋受付回, CZ F4
  int supply = 0;
  int form = 1;
  const Act* fee = nullptr;
  std::array<const Act*, kCzAdditions> additions{};
  int additionCount = 0;
  const Act* lastField = nullptr;  // CZ F45 of the older layout
  // Today's layout: 外来服薬支援料２ (F55) with its day count (F45), 調剤管理料 (F60) and its
  // 時間外等加算 (F63).
  const Act* support = nullptr;
  int supportDays = 0;
  const Act* managementFee = nullptr;
  const Act* managementTime = nullptr;
  std::array<int, kMaxDrugs> drugs{};
  int drugCount = 0;
  bool comment = false;  // a CO record follows the drugs
};

struct KiLine {
  int reception = 0;  // 処方箋受付回, KI F2
  int day = 0;        // 算定日, KI F1
  const Act* basic = nullptr;
  std::array<const Act*, kManagement> management{};
  int managementCount = 0;
  std::array<const Act*, kSummaryManagement> summary{};
  int summaryCount = 0;
  std::array<const Act*, kBasicAdditions> basicAdditions{};
  int basicAdditionCount = 0;
};

struct Receipt {
  Patient patient;
  int institution = 0;
  QStringView type;
  bool publicExpense = false;
  int month = 0;      // dispensing month, GYYMM
  int issueDate = 0;  // prescription date, GYYMMDD
  std::array<int, 4> days{};
  int dayCount = 0;
  bool shortDays = false;  // days written without a leading zero ("9")
  std::vector<CzLine> cz;
  std::vector<KiLine> ki;
  std::array<QStringView, kMaxSummaries> summaries{};
  int summaryCount = 0;
  // Coded comments: in TK, or in CO after the first prescription's drugs.
  struct Coded {
    QString code;
    QString text;
  };
  std::vector<Coded> codedTk, codedCo;
  // A receipt whose claims software wrote no comment at all: no TK, no CO.
  bool silent = false;
  qint64 points = 0;
};

// Usage codes and their texts, as the CZ record carries them.
struct Usage {
  const char16_t* code;
  const char16_t* text;
};
const Usage kUsages[] = {
    {u"1013044400000000", u"１日３回毎食後"}, {u"1012040400000000", u"１日２回朝夕食後"},
    {u"1011000400000000", u"１日１回朝食後"}, {u"1011000800000000", u"１日１回就寝前"},
    {u"1050110020000000", u"疼痛時"},         {u"2B74000000000000", u"１日２回患部に塗布"},
    {u"1013021400000000", u"１日３回毎食前"}, {u"2B71000000000000", u"１日１回貼付"},
};
const char16_t* const kUnits[] = {u"錠", u"カプセル", u"ｇ", u"ｍＬ", u"枚", u"本", u"包", u"錠"};

template <typename T>
bool Contains(const T* const* items, int count, const T* item) {
  return std::find(items, items + count, item) != items + count;
}

class MonthMaker {
 public:
  MonthMaker(const Options& options, const Catalogue& catalogue);
  // Returns the receipts written.
  int WriteFile(RecordWriter& writer, int fileIndex, int firstReceipt, int receipts);
  std::vector<const Act*> Checked() const { return checked_; }

 private:
  const Act* PickWeighted(const std::vector<const Act*>& acts);
  const Act* Vary(const Act* act);
  Patient NewPatient(Random& random, int dispensingYear);
  const Patient& PickPatient(int dispensingYear, int& institution);
  void MakeReceipt(int receiptIndex, int payer, Receipt& receipt);
  void NumberReceptions(int receiptIndex, Receipt& receipt);
  void MakeKiOnlyReceipt(Receipt& receipt);
  void AddTodaysCzFields(const Act* time, bool firstOfDay, CzLine& line, Receipt& receipt);
  void AddCheckedToCz(const Act* act, Receipt& receipt);
  void AddCheckedToKi(const Act* act, Receipt& receipt);
  void MakeSummaries(const std::vector<std::pair<const Act*, Justification>>& carried,
                     Receipt& receipt);
  void MakeComments(Receipt& receipt);
  bool Carries(const Receipt& receipt, const Act* act) const;
  void WriteReceipt(RecordWriter& writer, const Receipt& receipt, int number, int payer);
  void AddDay(RecordWriter& writer, const Receipt& receipt, int day);
  void AddAct(RecordWriter& writer, const Act* act, bool withCount);

  const Options& options_;
  const Catalogue& catalogue_;
  Random random_;
  // The coded comments draw from their own stream, so the rest of a month is the month the
  // same seed gave before comments were coded.
  Random commentRandom_;
  // So do the receipts of KI records alone.
  Random kiOnlyRandom_;
  const Act* kiOnlyAct_ = nullptr;
  // The acts that need comments (CommentNeeds), by index into the needs.
  std::vector<const Act*> needActs_;
  int billingYear_ = 0;
  int billingMonth_ = 0;
  QString pharmacyCode_;
  std::vector<const Act*> basicFees_, basicAdditions_, fees_, additions_, timeAdditions_,
      management_, summaryManagement_, checked_;
  // Today's layout: 調剤管理料 of 内服 and of the other forms, 外来服薬支援料２, and 調剤管理料's
  // time additions in the order of the time additions.
  std::vector<const Act*> managementFees_, managementTimes_;
  const Act* support_ = nullptr;
  int basicAdditionSlots_ = kBasicAdditions;
  std::vector<std::vector<const Act*>> variants_;  // by master index
  std::vector<const Act*> absentBySlot_;
  std::vector<int> checkedCount_;
  std::vector<Patient> recent_;
  int recentNext_ = 0;
  std::vector<QString> drugs_;
  std::vector<qint64> institutionCodes_;
  std::vector<QString> doctors_;
  std::vector<QString> doctorKana_;
  std::vector<std::pair<const Act*, Justification>> carried_;
  Receipt receipt_;
};

MonthMaker::MonthMaker(const Options& options, const Catalogue& catalogue)
    : options_(options),
      catalogue_(catalogue),
      random_(options.seed),
      commentRandom_(options.seed ^ 0x5EEDC0DEu),
      kiOnlyRandom_(options.seed ^ 0x0C0FFEE5u) {
  for (const CommentNeed& need : CommentNeeds()) {
    const Act* found = nullptr;
    for (const Act& act : catalogue.master)
      if (!found && act.base < 0 && act.name == QStringView(need.act)) found = &act;
    needActs_.push_back(found);
  }
  const int era = options.month.left(1).toInt();
  billingYear_ = WesternYear(era, options.month.mid(1, 2).toInt());
  billingMonth_ = options.month.mid(3, 2).toInt();
  pharmacyCode_ = QStringLiteral("%1").arg(random_.Between(1000000, 9999999));

  variants_.resize(catalogue.master.size());
  for (const Act& act : catalogue.master) {
    if (act.base >= 0) {
      variants_[act.base].push_back(&act);
      continue;
    }
    if (!act.keyword.isEmpty()) {
      checked_.push_back(&act);
      if (act.name == u"外来服薬支援料１") kiOnlyAct_ = &act;
      continue;
    }
    if (!options.olderLayout && act.today == TodaysPlace::CzManagementFee) {
      managementFees_.push_back(&act);
      continue;
    }
    if (!options.olderLayout && act.today == TodaysPlace::CzOutpatientSupport) {
      support_ = &act;
      continue;
    }
    switch (act.slot) {
      case Slot::BasicFee:
        basicFees_.push_back(&act);
        break;
      case Slot::BasicFeeAddition:
        basicAdditions_.push_back(&act);
        break;
      case Slot::DispensingFee:
        fees_.push_back(&act);
        break;
      case Slot::DispensingAddition:
        additions_.push_back(&act);
        break;
      case Slot::TimeAddition:
        timeAdditions_.push_back(&act);
        break;
      case Slot::Management:
        management_.push_back(&act);
        break;
      case Slot::SummaryManagement:
        summaryManagement_.push_back(&act);
        break;
      case Slot::ManagementTimeAddition:
        managementTimes_.push_back(&act);
        break;
    }
  }
  if (options.olderLayout) basicAdditionSlots_ = kOlderBasicAdditions;
  absentBySlot_.resize(9, nullptr);
  for (const Act& act : catalogue.absent) absentBySlot_[static_cast<int>(act.slot)] = &act;
  checkedCount_.assign(checked_.size(), 0);

  drugs_.reserve(600);
  for (int i = 0; i < 600; ++i)
    drugs_.push_back(QString::number(610000000 + random_.Below(30000000)));
  for (size_t i = 0; i < Institutions().size(); ++i)
    institutionCodes_.push_back(random_.Between(1000000, 9999999));
  for (int i = 0; i < 40; ++i) {
    const NamePart& family = FamilyNames()[random_.Below(static_cast<int>(FamilyNames().size()))];
    const NamePart& given = GivenNames()[random_.Below(static_cast<int>(GivenNames().size()))];
    doctors_.push_back(QString::fromUtf16(family.kanji) + u'\u3000' +
                       QString::fromUtf16(given.kanji));
    doctorKana_.push_back(QString::fromUtf16(family.kana) + u'\u3000' +
                          QString::fromUtf16(given.kana));
  }
  recent_.reserve(kRecentPatients);
  receipt_.cz.reserve(16);
  receipt_.ki.reserve(8);
}

const Act* MonthMaker::PickWeighted(const std::vector<const Act*>& acts) {
  int total = 0;
  for (const Act* act : acts) total += act->rate;
  int pick = random_.Below(total);
  for (const Act* act : acts) {
    if (pick < act->rate) return act;
    pick -= act->rate;
  }
  return acts.back();
}

// Now and then a numbered variant stands in for a base act, and rarely a code that the
// master lacks.
const Act* MonthMaker::Vary(const Act* act) {
  const int roll = random_.Below(1000);
  if (roll < 3) return absentBySlot_[static_cast<int>(act->slot)];
  if (roll < 15) {
    const auto& variants = variants_[&*act - catalogue_.master.data()];
    if (!variants.empty()) return variants[random_.Below(static_cast<int>(variants.size()))];
  }
  return act;
}

Patient MonthMaker::NewPatient(Random& random, int dispensingYear) {
  Patient patient;
  const NamePart& family = FamilyNames()[random.Below(static_cast<int>(FamilyNames().size()))];
  const NamePart& given = GivenNames()[random.Below(static_cast<int>(GivenNames().size()))];
  // Names in half-width katakana, as some claims software writes them.
  const bool kana = random.Chance(40);
  patient.name = QString::fromUtf16(kana ? family.kana : family.kanji) + u'\u3000' +
                 QString::fromUtf16(kana ? given.kana : given.kanji);
  patient.kana = QString::fromUtf16(family.kana) + u'\u3000' + QString::fromUtf16(given.kana);
  const int band = random.Below(100);
  const int year = band < 55   ? random.Between(1930, 1959)
                   : band < 82 ? random.Between(1960, 1999)
                               : random.Between(2000, dispensingYear - 1);
  const int month = random.Between(1, 12);
  const int day = random.Between(1, QDate(year, month, 1).daysInMonth());
  patient.birthYear = year;
  if (random.Chance(60)) {
    patient.birth = year * 10000 + month * 100 + day;
  } else {
    const EraYear era = ToEra(year, month, day);
    patient.birth = era.era * 1000000 + era.year * 10000 + month * 100 + day;
  }
  patient.sex = random.Between(1, 2);
  patient.institution = random.Below(static_cast<int>(Institutions().size()));
  patient.insuredNumber = random.Between(1, 99999999);
  return patient;
}

// Most receipts are of a new patient; some patients have a second receipt, under the other
// payer or from another institution.
const Patient& MonthMaker::PickPatient(int dispensingYear, int& institution) {
  if (!recent_.empty() && random_.Chance(80)) {
    const Patient& patient = recent_[random_.Below(static_cast<int>(recent_.size()))];
    institution = random_.Chance(500) ? random_.Below(static_cast<int>(Institutions().size()))
                                      : patient.institution;
    return patient;
  }
  Patient patient = NewPatient(random_, dispensingYear);
  institution = patient.institution;
  if (static_cast<int>(recent_.size()) < kRecentPatients) {
    recent_.push_back(std::move(patient));
    return recent_.back();
  }
  Patient& slot = recent_[recentNext_];
  recentNext_ = (recentNext_ + 1) % kRecentPatients;
  slot = std::move(patient);
  return slot;
}

void MonthMaker::MakeReceipt(int receiptIndex, int payer, Receipt& receipt) {
  // Dispensed the month before billing; a few late claims are a month older.
  int year = billingYear_;
  int month = billingMonth_ - (random_.Chance(20) ? 2 : 1);
  if (month < 1) {
    month += 12;
    --year;
  }
  const EraYear era = ToEra(year, month, 1);
  receipt.month = era.era * 10000 + era.year * 100 + month;
  receipt.patient = PickPatient(year, receipt.institution);
  const int age = year - receipt.patient.birthYear;

  static const char16_t* const kShaho[] = {u"1112", u"1112", u"1116", u"1114", u"1110"};
  static const char16_t* const kKokuho[] = {u"1112", u"1116", u"1318", u"1310", u"1118"};
  static const char16_t* const kShahoPublic[] = {u"1212", u"1216"};
  static const char16_t* const kKokuhoPublic[] = {u"1212", u"1318", u"1218"};
  receipt.publicExpense = random_.Chance(150);
  if (payer == 1)
    receipt.type =
        receipt.publicExpense ? kShahoPublic[random_.Below(2)] : kShaho[random_.Below(5)];
  else
    receipt.type =
        receipt.publicExpense ? kKokuhoPublic[random_.Below(3)] : kKokuho[random_.Below(5)];

  // Dispensing days: distinct, ascending.
  const int roll = random_.Below(1000);
  receipt.dayCount = roll < 500 ? 1 : roll < 770 ? 2 : roll < 920 ? 3 : 4;
  const int daysInMonth = QDate(year, month, 1).daysInMonth();
  for (int i = 0; i < receipt.dayCount; ++i) {
    int day;
    do {
      day = random_.Between(1, daysInMonth);
    } while (std::find(receipt.days.begin(), receipt.days.begin() + i, day) !=
             receipt.days.begin() + i);
    receipt.days[i] = day;
  }
  std::sort(receipt.days.begin(), receipt.days.begin() + receipt.dayCount);
  receipt.shortDays = random_.Chance(60);
  const EraYear issueEra = ToEra(year, month, receipt.days[0]);
  receipt.issueDate =
      issueEra.era * 1000000 + issueEra.year * 10000 + month * 100 + receipt.days[0];

  // One CZ line per day and prescription, each with its drugs.
  static const int kSupplies[] = {3, 5, 7, 7, 14, 14, 14, 21, 28, 28, 28, 30, 35, 56, 60, 90};
  receipt.cz.clear();
  receipt.points = 0;
  const Act* time = nullptr;
  for (const Act* act : timeAdditions_)
    if (!time && random_.Chance(act->rate)) time = act;
  for (int d = 0; d < receipt.dayCount; ++d) {
    const int roll2 = random_.Below(100);
    const int prescriptions = roll2 < 70 ? 1 : roll2 < 94 ? 2 : 3;
    for (int p = 0; p < prescriptions; ++p) {
      CzLine line;
      line.day = receipt.days[d];
      line.reception = d + 1;
      line.supply = kSupplies[random_.Below(static_cast<int>(std::size(kSupplies)))];
      const Act* fee = PickWeighted(fees_);
      line.form = 1 + static_cast<int>(std::find(fees_.begin(), fees_.end(), fee) - fees_.begin());
      line.fee = Vary(fee);
      receipt.points += line.fee->points;
      for (const Act* act : additions_) {
        if (line.additionCount < kCzAdditions && random_.Chance(act->rate)) {
          line.additions[line.additionCount++] = Vary(act);
          receipt.points += act->points;
        }
      }
      if (options_.olderLayout) {
        if (time && p == 0) line.lastField = Vary(time);
      } else {
        AddTodaysCzFields(time, p == 0, line, receipt);
      }
      const int roll3 = random_.Below(100);
      line.drugCount = roll3 < 20   ? 1
                       : roll3 < 45 ? 2
                       : roll3 < 70 ? 3
                       : roll3 < 85 ? 4
                       : roll3 < 95 ? 5
                                    : 6;
      line.comment = random_.Chance(200);
      for (int i = 0; i < line.drugCount; ++i)
        line.drugs[i] = random_.Below(static_cast<int>(drugs_.size()));
      receipt.cz.push_back(line);
    }
  }

  // The checked additions this receipt carries, and how its summary justifies each. The
  // first receipts carry one each in turn, so that even a small month holds every case.
  carried_.clear();
  const int checkedCount = static_cast<int>(checked_.size());
  if (receiptIndex < 3 * checkedCount) {
    const int j = receiptIndex % checkedCount;
    carried_.emplace_back(checked_[j], kJustificationCycle[checkedCount_[j]++ % 20]);
  } else {
    for (int j = 0; j < checkedCount; ++j)
      if (random_.Chance(checked_[j]->rate))
        carried_.emplace_back(checked_[j], kJustificationCycle[checkedCount_[j]++ % 20]);
  }
  bool needsKi = false;
  for (const auto& [act, how] : carried_)
    needsKi = needsKi || (act->slot != Slot::DispensingAddition && act->slot != Slot::TimeAddition);

  // KI: one per dispensing day, for its reception: the day's position among the receipt's days.
  receipt.ki.clear();
  if (needsKi || !random_.Chance(10)) {
    const Act* basic = Vary(PickWeighted(basicFees_));
    KiLine shared;
    for (const Act* act : basicAdditions_)
      if (shared.basicAdditionCount < basicAdditionSlots_ && random_.Chance(act->rate))
        shared.basicAdditions[shared.basicAdditionCount++] = act;
    // Today's layout records 夜間・休日等加算 with the basic fee, on every day.
    if (time && time->today == TodaysPlace::KiBasicAddition && !options_.olderLayout &&
        shared.basicAdditionCount < basicAdditionSlots_)
      shared.basicAdditions[shared.basicAdditionCount++] = time;
    const int skipped =
        receipt.dayCount > 1 && random_.Chance(30) ? random_.Between(2, receipt.dayCount) : 0;
    for (int ordinal = 1; ordinal <= receipt.dayCount; ++ordinal) {
      if (ordinal == skipped) continue;
      KiLine line;
      line.reception = ordinal;
      line.basic = basic;
      receipt.points += basic->points;
      for (int i = 0; i < shared.basicAdditionCount; ++i) {
        const Act* act = shared.basicAdditions[i];
        if (ordinal > 1 && act->upperPerReceipt == 1) continue;
        line.basicAdditions[line.basicAdditionCount++] = Vary(act);
        receipt.points += act->points;
      }
      for (const Act* act : management_) {
        if (act->infantOnly && age >= 6) continue;
        if (act->upperPerReceipt == 1 && ordinal > 1) continue;
        if (line.managementCount < kManagement && random_.Chance(act->rate)) {
          line.management[line.managementCount++] = Vary(act);
          receipt.points += act->points;
        }
      }
      receipt.ki.push_back(line);
    }
    for (const Act* act : summaryManagement_) {
      if (!random_.Chance(act->rate)) continue;
      KiLine& line = receipt.ki[random_.Below(static_cast<int>(receipt.ki.size()))];
      if (line.summaryCount < kSummaryManagement) line.summary[line.summaryCount++] = Vary(act);
    }
    // Now and then a second KI line for a day already listed, with one more code.
    if (random_.Chance(10)) {
      KiLine extra;
      extra.reception = random_.Between(1, receipt.dayCount);
      extra.management[extra.managementCount++] =
          management_[random_.Below(static_cast<int>(management_.size()))];
      receipt.ki.push_back(extra);
    }
  }
  for (const auto& [act, how] : carried_) {
    if (act->slot == Slot::DispensingAddition || act->slot == Slot::TimeAddition)
      AddCheckedToCz(act, receipt);
    else
      AddCheckedToKi(act, receipt);
    receipt.points += act->points;
  }
  MakeSummaries(carried_, receipt);
  MakeComments(receipt);
  NumberReceptions(receiptIndex, receipt);
}

// Each day is a reception of its own, numbered from 1 in day order, and a KI line is charged on
// the day of its reception. Now and then (by the receipt's place alone, drawing nothing) two
// prescriptions of one day are two receptions, each with its basic fee, or the receptions are
// numbered from 2.
void MonthMaker::NumberReceptions(int receiptIndex, Receipt& receipt) {
  if (receiptIndex % 23 == 11) {
    for (size_t i = 1; i < receipt.cz.size(); ++i) {
      if (receipt.cz[i].day != receipt.cz[i - 1].day) continue;
      const int second = receipt.cz[i].reception + 1;
      for (size_t j = i; j < receipt.cz.size(); ++j) ++receipt.cz[j].reception;
      const KiLine* first = nullptr;
      for (KiLine& line : receipt.ki) {
        if (line.reception == second - 1 && !first) first = &line;
        if (line.reception >= second) ++line.reception;
      }
      if (first && first->basic) {
        KiLine line;
        line.reception = second;
        line.basic = first->basic;
        receipt.points += first->basic->points;
        receipt.ki.push_back(line);
      }
      break;
    }
  }
  const int shift = receiptIndex % 29 == 13 ? 1 : 0;
  for (CzLine& line : receipt.cz) line.reception += shift;
  for (KiLine& line : receipt.ki) {
    line.reception += shift;
    for (auto cz = receipt.cz.rbegin(); cz != receipt.cz.rend(); ++cz)
      if (cz->reception == line.reception) line.day = cz->day;
  }
}

// A receipt of KI records alone: a month in which only 外来服薬支援料１ was claimed, on one day,
// its summary naming the reason.
void MonthMaker::MakeKiOnlyReceipt(Receipt& receipt) {
  Random& random = kiOnlyRandom_;
  int year = billingYear_;
  int month = billingMonth_ - 1;
  if (month < 1) {
    month += 12;
    --year;
  }
  const EraYear era = ToEra(year, month, 1);
  receipt.month = era.era * 10000 + era.year * 100 + month;
  receipt.patient = NewPatient(random, year);
  receipt.institution = receipt.patient.institution;
  receipt.type = u"1112";
  receipt.publicExpense = false;
  receipt.dayCount = 1;
  receipt.days[0] = random.Between(1, QDate(year, month, 1).daysInMonth());
  receipt.shortDays = random.Chance(60);
  const EraYear issueEra = ToEra(year, month, receipt.days[0]);
  receipt.issueDate =
      issueEra.era * 1000000 + issueEra.year * 10000 + month * 100 + receipt.days[0];
  receipt.cz.clear();
  receipt.ki.clear();
  KiLine line;
  line.reception = 1;
  line.day = receipt.days[0];
  line.management[line.managementCount++] = kiOnlyAct_;
  receipt.ki.push_back(line);
  receipt.points = kiOnlyAct_->points;
  const KeywordTexts* texts = TextsForKeyword(kiOnlyAct_->keyword);
  receipt.summaryCount = 0;
  if (texts) receipt.summaries[receipt.summaryCount++] =
      QStringView(texts->with[size_t(random.Below(int(texts->with.size())))]);
  receipt.codedTk.clear();
  receipt.codedCo.clear();
  receipt.silent = false;
}

bool MonthMaker::Carries(const Receipt& receipt, const Act* act) const {
  for (const CzLine& line : receipt.cz)
    if (line.lastField == act || Contains(line.additions.data(), line.additionCount, act))
      return true;
  for (const KiLine& line : receipt.ki)
    if (line.basic == act || Contains(line.management.data(), line.managementCount, act))
      return true;
  return false;
}

// The comments the receipt's acts need, as claims software records them: mostly all of them,
// now and then one left out; the reason of 重複投薬 sometimes in CO; dates and times in
// full-width digits.
void MonthMaker::MakeComments(Receipt& receipt) {
  receipt.codedTk.clear();
  receipt.codedCo.clear();
  receipt.silent = false;
  for (const auto& [act, how] : carried_) receipt.silent = receipt.silent || how == Justification::NoSummary;
  if (receipt.silent) return;
  static const char16_t* const kTimes[] = {u"1845", u"1930", u"2010", u"0715", u"2230", u"0115"};
  const QString date = FullWidthDigits(QString::number(receipt.issueDate));
  const std::vector<CommentNeed>& needs = CommentNeeds();
  for (size_t i = 0; i < needs.size(); ++i) {
    const CommentNeed& need = needs[i];
    if (!needActs_[i] || !Carries(receipt, needActs_[i])) continue;
    const QString code = QString::fromUtf16(need.codes[0]);
    switch (need.need) {
      case Need::BasicDate:
        if (commentRandom_.Chance(30)) receipt.codedTk.push_back({code, date});
        break;
      case Need::Date:
        if (commentRandom_.Chance(920)) receipt.codedTk.push_back({code, date});
        break;
      case Need::Time:
        if (need.condition == QStringView(u"01") && commentRandom_.Chance(850))
          receipt.codedTk.push_back({code, FullWidthDigits(QString::fromUtf16(
                                               kTimes[commentRandom_.Below(6)]))});
        break;
      case Need::Reason: {
        if (!commentRandom_.Chance(880)) break;
        const int pick = commentRandom_.Below(int(need.codes.size()));
        const QString reason = QString::fromUtf16(need.codes[size_t(pick)]);
        // Pattern 30 carries a free text after its fixed part.
        const QString text = reason == u"830100775" ? u"処方医に確認し減量"_qs : QString();
        (commentRandom_.Chance(250) ? receipt.codedCo : receipt.codedTk).push_back({reason, text});
        break;
      }
    }
  }
}

// Today's layout: the day's time addition stands first among the additions (夜間・休日等加算
// goes with the basic fee instead); 調剤管理料 comes with most lines of 内服 and some of the other
// forms, with its own time addition; now and then a line of 内服 has 外来服薬支援料２ with its
// day count.
void MonthMaker::AddTodaysCzFields(const Act* time, bool firstOfDay, CzLine& line,
                                   Receipt& receipt) {
  const Act* dayTime =
      time && firstOfDay && time->today != TodaysPlace::KiBasicAddition ? time : nullptr;
  if (dayTime && line.additionCount < kCzAdditions) {
    std::copy_backward(line.additions.begin(), line.additions.begin() + line.additionCount,
                       line.additions.begin() + line.additionCount + 1);
    line.additions[0] = Vary(dayTime);
    ++line.additionCount;
  }
  const bool oral = line.form == 1;
  if (!managementFees_.empty() && random_.Chance(oral ? 950 : 500)) {
    line.managementFee = Vary(oral ? managementFees_.front() : managementFees_.back());
    receipt.points += line.managementFee->points;
    const auto at = std::find(timeAdditions_.begin(), timeAdditions_.end(), dayTime);
    if (dayTime && at - timeAdditions_.begin() < std::ssize(managementTimes_)) {
      line.managementTime = Vary(managementTimes_[at - timeAdditions_.begin()]);
      receipt.points += line.managementTime->points;
    }
  }
  if (support_ && oral && random_.Chance(support_->rate)) {
    line.support = Vary(support_);
    line.supportDays = line.supply;
    receipt.points += support_->points;
  }
}

void MonthMaker::AddCheckedToCz(const Act* act, Receipt& receipt) {
  const int chosen = random_.Below(static_cast<int>(receipt.cz.size()));
  for (int i = 0; i < static_cast<int>(receipt.cz.size()); ++i) {
    if (i != chosen && !random_.Chance(400)) continue;
    CzLine& line = receipt.cz[i];
    if (options_.olderLayout && !line.lastField && random_.Chance(50)) {
      line.lastField = act;  // the older layout's CZ F45 also holds an addition code
    } else if (line.additionCount < kCzAdditions &&
               !Contains(line.additions.data(), line.additionCount, act)) {
      // Sometimes first, sometimes after the others: the order of first occurrence varies.
      const int at = random_.Chance(300) ? 0 : line.additionCount;
      std::copy_backward(line.additions.begin() + at, line.additions.begin() + line.additionCount,
                         line.additions.begin() + line.additionCount + 1);
      line.additions[at] = act;
      ++line.additionCount;
    }
  }
}

void MonthMaker::AddCheckedToKi(const Act* act, Receipt& receipt) {
  KiLine& line = receipt.ki[random_.Below(static_cast<int>(receipt.ki.size()))];
  if (act->slot == Slot::SummaryManagement) {
    if (line.summaryCount == kSummaryManagement) --line.summaryCount;
    line.summary[line.summaryCount++] = act;
  } else {
    if (line.managementCount == kManagement) --line.managementCount;
    line.management[line.managementCount++] = act;
  }
}

void MonthMaker::MakeSummaries(const std::vector<std::pair<const Act*, Justification>>& carried,
                               Receipt& receipt) {
  receipt.summaryCount = 0;
  for (const auto& [act, how] : carried)
    if (how == Justification::NoSummary) return;
  const auto general = GeneralSummaries();
  auto add = [&](QStringView text) {
    if (receipt.summaryCount < kMaxSummaries) receipt.summaries[receipt.summaryCount++] = text;
  };
  auto pick = [&](std::span<const char16_t* const> texts) {
    return QStringView(texts[random_.Below(static_cast<int>(texts.size()))]);
  };
  if (!carried.empty() && random_.Chance(300)) add(pick(general));
  for (const auto& [act, how] : carried) {
    const KeywordTexts* texts = TextsForKeyword(act->keyword);
    if (how == Justification::WithKeyword)
      add(pick(texts->with));
    else
      add(random_.Chance(500) ? pick(texts->without) : pick(general));
  }
  const int roll = random_.Below(1000);
  int more = carried.empty() ? (roll < 550   ? 0
                                : roll < 830 ? 1
                                : roll < 950 ? 2
                                             : 3)
                             : (roll < 800 ? 0 : 1);
  for (; more > 0; --more) add(random_.Chance(25) ? QStringView() : pick(general));
}

void MonthMaker::AddDay(RecordWriter& writer, const Receipt& receipt, int day) {
  if (receipt.shortDays)
    writer.AddNumber(day);
  else
    writer.AddPadded(day, 2);
}

// An act's code, its points and (when asked) a count of 1; empty fields for no act.
void MonthMaker::AddAct(RecordWriter& writer, const Act* act, bool withCount) {
  if (!act) {
    writer.AddEmpty(withCount ? 3 : 2);
    return;
  }
  writer.Add(act->code);
  writer.AddNumber(act->points);
  if (withCount) writer.Add(u"1");
}

void MonthMaker::WriteReceipt(RecordWriter& writer, const Receipt& r, int number, int payer) {
  // RE: F3 dispensing month, F4 name, F6 birth date, F12 medical institution.
  writer.Begin(u"RE");
  writer.AddNumber(number);
  writer.Add(r.type);
  writer.AddNumber(r.month);
  writer.Add(r.patient.name);
  writer.AddNumber(r.patient.sex);
  writer.AddNumber(r.patient.birth);
  writer.Add(r.type[3] == u'0' ? u"90" : r.type[3] == u'8' ? u"80" : u"70");
  writer.Add(number % 17 == 0 ? u"29" : u"");
  writer.Add(u"13");
  writer.Add(u"1");
  writer.AddNumber(institutionCodes_[r.institution]);
  writer.Add(Institutions()[r.institution]);
  writer.AddPadded(r.patient.insuredNumber % 100000000, 8);
  writer.Add(r.patient.kana);      // F14
  writer.AddEmpty(5);              // F15-F19
  writer.AddNumber(r.dayCount);    // F20
  writer.AddNumber(r.points * 3);  // F21
  writer.AddEmpty(8);              // F22-F29
  writer.Add(u"1");                // F30
  writer.AddEmpty(9);              // F31-F39
  writer.End();

  writer.Begin(u"HO");
  if (payer == 1)
    writer.AddNumber(6130000 + r.patient.insuredNumber % 10000);
  else
    writer.AddNumber(130000 + r.patient.insuredNumber % 1000);
  writer.AddNumber(1000 + r.patient.insuredNumber % 9000);
  writer.AddNumber(r.patient.insuredNumber);
  writer.AddNumber(r.dayCount);
  writer.AddNumber(r.points);
  writer.AddEmpty(3);
  writer.AddNumber(r.points * 3);
  writer.End();

  if (r.publicExpense) {
    writer.Begin(u"KO");
    writer.AddNumber(21130000 + r.patient.insuredNumber % 1000);
    writer.AddPadded(r.patient.insuredNumber % 10000000, 7);
    writer.AddEmpty();
    writer.AddNumber(r.dayCount);
    writer.AddNumber(r.points);
    writer.AddNumber(r.points);
    writer.AddEmpty(2);
    writer.End();
  }

  writer.Begin(u"SN");
  writer.Add(u"1");
  writer.Add(u"01");
  writer.AddEmpty(3);
  writer.Add(u"01");
  writer.AddEmpty(2);
  writer.End();

  writer.Begin(u"JD");
  writer.Add(u"1");
  for (int day = 1; day <= 31; ++day)
    writer.Add(std::find(r.days.begin(), r.days.begin() + r.dayCount, day) !=
                       r.days.begin() + r.dayCount
                   ? u"1"
                   : u"");
  writer.End();

  // MF: the amount paid at the counter, per dispensing day.
  writer.Begin(u"MF");
  writer.Add(u"00");
  for (int day = 1; day <= 31; ++day) {
    if (std::find(r.days.begin(), r.days.begin() + r.dayCount, day) != r.days.begin() + r.dayCount)
      writer.AddNumber(r.points * 3 / r.dayCount / 10 * 10);
    else
      writer.AddEmpty();
  }
  writer.End();

  writer.Begin(u"SH");
  writer.Add(u"1");
  writer.AddNumber(r.issueDate);
  writer.Add(u"13");
  writer.Add(u"1");
  writer.AddNumber(institutionCodes_[r.institution]);
  const size_t doctor = (r.institution * 7 + r.patient.sex) % doctors_.size();
  writer.Add(doctors_[doctor]);
  writer.Add(u"01");
  writer.Add(doctorKana_[doctor]);
  writer.AddEmpty(2);
  writer.End();

  // CZ: F3 day, F4 reception (処方箋受付回), F9 dispensing fee, F16, F19, ..., F43 additions; in the older layout
  // (48 fields) F45 an addition, in today's (71 fields) F45 一包化日数, F55 外来服薬支援料２, F60
  // 調剤管理料 and F63 its time addition, each code after its 負担区分 and before its points.
  int group = 0;
  for (const CzLine& line : r.cz) {
    ++group;
    writer.Begin(u"CZ");
    writer.AddNumber(group);
    writer.Add(u"1");
    AddDay(writer, r, line.day);
    writer.AddNumber(line.reception);
    writer.AddNumber(line.form);
    const Usage& usage = kUsages[(line.form * 5 + line.supply) % std::size(kUsages)];
    writer.Add(usage.code);                 // F6
    writer.Add(usage.text);                 // F7
    writer.AddEmpty();                      // F8
    AddAct(writer, line.fee, true);         // F9-F11
    writer.AddEmpty(4);                     // F12-F15
    for (int s = 0; s < kCzAdditions; ++s)  // F16-F44
      AddAct(writer, s < line.additionCount ? line.additions[s] : nullptr, s + 1 < kCzAdditions);
    if (options_.olderLayout) {
      AddAct(writer, line.lastField, false);  // F45-F46
      writer.AddEmpty();                      // F47
    } else {
      if (line.support)
        writer.AddNumber(line.supportDays);  // F45
      else
        writer.AddEmpty();
      writer.AddEmpty(8);  // F46-F53
      const Act* const later[] = {line.support, line.managementFee, line.managementTime};
      for (int i = 0; i < 3; ++i) {
        writer.Add(later[i] ? u"1" : u"");  // 負担区分: F54, F57, F62
        if (i == 1) writer.AddEmpty(2);     // F58-F59
        AddAct(writer, later[i], false);    // F55-F56, F60-F61, F63-F64
      }
      writer.AddEmpty(6);  // F65-F70
    }
    writer.End();
    for (int i = 0; i < line.drugCount; ++i) {
      static const char16_t* const kAmounts[] = {u"1", u"2", u"3", u"0.5", u"1.5", u"6", u"10"};
      writer.Begin(u"IY");
      writer.AddNumber(group);
      writer.Add(u"1");
      writer.Add(drugs_[line.drugs[i]]);
      writer.Add(kAmounts[(line.drugs[i] + i) % std::size(kAmounts)]);
      writer.AddNumber(1 + line.drugs[i] % 97);
      writer.AddNumber(line.supply);
      writer.Add(kUnits[line.drugs[i] % std::size(kUnits)]);
      writer.Add(u"1");
      writer.AddEmpty(3);
      writer.End();
    }
    // CO, as dispensing claims write it: F1 the comment code, F2 the text data.
    if (line.comment && !r.silent) {
      static const char16_t* const kComments[] = {u"粉砕", u"半錠", u"用時溶解", u"別包"};
      writer.Begin(u"CO");
      writer.Add(kFreeText);
      writer.Add(kComments[line.supply % 4]);
      writer.End();
    }
    if (group == 1) {
      for (const Receipt::Coded& comment : r.codedCo) {
        writer.Begin(u"CO");
        writer.Add(comment.code);
        writer.Add(comment.text);
        writer.End();
      }
    }
  }

  // TK: F1 the comment code, F2 the text data: the coded comments, then the free texts.
  for (const Receipt::Coded& comment : r.codedTk) {
    writer.Begin(u"TK");
    writer.Add(comment.code);
    writer.Add(comment.text);
    writer.End();
  }
  for (int i = 0; i < r.summaryCount; ++i) {
    writer.Begin(u"TK");
    writer.Add(kFreeText);
    writer.Add(r.summaries[i]);
    writer.End();
  }

  // KI: F1 算定日, F2 reception, F4 basic fee, F8 ... F52 management, F56 F60 F64 summary management,
  // F70, F74, ... basic-fee additions (four in the older layout, which ends at F87; ten in
  // today's, which ends at F113); each code followed by its points, count and a spare field.
  for (const KiLine& line : r.ki) {
    writer.Begin(u"KI");
    AddDay(writer, r, line.day);
    writer.AddNumber(line.reception);
    writer.AddEmpty();
    AddAct(writer, line.basic, true);
    writer.AddEmpty();                       // F7
    for (int s = 0; s < kManagement; ++s) {  // F8-F55
      AddAct(writer, s < line.managementCount ? line.management[s] : nullptr, true);
      writer.AddEmpty();
    }
    for (int s = 0; s < kSummaryManagement; ++s) {  // F56-F67
      AddAct(writer, s < line.summaryCount ? line.summary[s] : nullptr, true);
      writer.AddEmpty();
    }
    writer.AddEmpty(2);                          // F68-F69
    for (int s = 0; s < basicAdditionSlots_; ++s) {  // F70-F85, or F70-F109
      AddAct(writer, s < line.basicAdditionCount ? line.basicAdditions[s] : nullptr, true);
      writer.AddEmpty();
    }
    writer.AddEmpty(options_.olderLayout ? 2 : 4);  // F86-F87, or F110-F113
    writer.End();
  }
}

int MonthMaker::WriteFile(RecordWriter& writer, int fileIndex, int firstReceipt, int receipts) {
  // The payer alternates by file: 1 社保, 2 国保.
  const int payer = fileIndex % 2 == 0 ? 1 : 2;
  writer.Begin(u"YK");
  writer.AddNumber(payer);
  writer.Add(u"13");
  writer.Add(u"4");
  writer.Add(pharmacyCode_);
  writer.Add(options_.pharmacy);
  writer.Add(options_.month);
  writer.Add(u"00");
  writer.Add(u"0312345678");
  writer.End();
  qint64 total = 0;
  for (int i = 0; i < receipts; ++i) {
    MakeReceipt(firstReceipt + i, payer, receipt_);
    WriteReceipt(writer, receipt_, i + 1, payer);
    total += receipt_.points;
  }
  // The last file ends with the receipts of KI records alone: one for every 10 000 receipts,
  // at least one.
  if (fileIndex == options_.files - 1 && kiOnlyAct_) {
    const int kiOnly = std::max(1, options_.receipts / 10000);
    for (int i = 0; i < kiOnly; ++i) {
      MakeKiOnlyReceipt(receipt_);
      WriteReceipt(writer, receipt_, receipts + i + 1, payer);
      total += receipt_.points;
    }
    receipts += kiOnly;
  }
  writer.Begin(u"GO");
  writer.AddNumber(receipts);
  writer.AddNumber(total);
  writer.Add(u"99");
  writer.End();
  return receipts;
}

QString Finish(RecordWriter& writer, GenerateResult& result, const QString& path) {
  if (!writer.Finish()) return writer.Error();
  result.files << path;
  result.bytes += writer.Bytes();
  return {};
}

}  // namespace

QString GenerateMonth(const Options& options, GenerateResult& result) {
  result = {};
  if (QString error = CheckOptions(options); !error.isEmpty()) return error;
  if (!QDir().mkpath(options.outDir)) return QStringLiteral("cannot create ") + options.outDir;
  const QDir dir(options.outDir);
  const Catalogue catalogue = BuildCatalogue(options.masterRows);

  {
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    RecordWriter writer(path);
    if (!writer.Open()) return writer.Error();
    WriteMaster(catalogue, writer);
    if (QString error = Finish(writer, result, path); !error.isEmpty()) return error;
  }

  // The comment master and relation table of the comments the claims record by code.
  for (const QString& name : {QStringLiteral("c_sample.csv"), QStringLiteral("ck_sample.csv")}) {
    const QString path = dir.filePath(name);
    RecordWriter writer(path);
    if (!writer.Open()) return writer.Error();
    if (name.startsWith(u"ck"))
      WriteCommentRelations(catalogue, writer);
    else
      WriteCommentMaster(writer);
    if (QString error = Finish(writer, result, path); !error.isEmpty()) return error;
  }

  MonthMaker maker(options, catalogue);
  for (int f = 0; f < options.files; ++f) {
    const int first = static_cast<int>(static_cast<qint64>(options.receipts) * f / options.files);
    const int next =
        static_cast<int>(static_cast<qint64>(options.receipts) * (f + 1) / options.files);
    const QString path = dir.filePath(ClaimsFileName(f, options.files));
    RecordWriter writer(path);
    if (!writer.Open()) return writer.Error();
    result.receipts += maker.WriteFile(writer, f, first, next - first);
    const qint64 before = result.bytes;
    if (QString error = Finish(writer, result, path); !error.isEmpty()) return error;
    result.claimsBytes += result.bytes - before;
  }

  if (options.codesFile) {
    const QString path = dir.filePath(QStringLiteral("codes.txt"));
    RecordWriter writer(path);
    if (!writer.Open()) return writer.Error();
    for (const Act* act : maker.Checked()) {
      writer.Begin(QString(act->code + u'/' + act->keyword));
      writer.End();
    }
    if (QString error = Finish(writer, result, path); !error.isEmpty()) return error;
  }
  return {};
}

}  // namespace gen_month
