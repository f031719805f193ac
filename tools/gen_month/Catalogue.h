#pragma once

#include <QString>
#include <vector>

namespace gen_month {

class RecordWriter;

// Where an act stands in the claims records.
enum class Slot {
  BasicFee,            // KI F4
  BasicFeeAddition,    // KI F70, F74, F78, F82
  DispensingFee,       // CZ F9
  DispensingAddition,  // CZ F16, F19, ..., F43
  TimeAddition,        // CZ F45
  Management,          // KI F8, F12, ..., F52
  SummaryManagement,   // KI F56, F60, F64
  ManagementTimeAddition,  // today's layout: CZ F63, 調剤管理料's 時間外等加算
};

// Where today's layout (revised in 令和4) records an act whose place moved.
enum class TodaysPlace {
  AsSlot,             // where its slot says
  CzManagementFee,    // CZ F60: 調剤管理料
  CzOutpatientSupport,  // CZ F55: 外来服薬支援料２, its day count in F45
  KiBasicAddition,    // a KI basic-fee addition slot: 夜間・休日等加算
};

// One dispensing act (one row of m.csv).
struct Act {
  QString code;
  QString name;
  QString kana;
  int points = 0;
  int kind1 = 0;
  int kind2 = 0;
  int upperPerReceipt = 0;
  int upperPerReception = 0;
  Slot slot = Slot::Management;
  // Base acts: the weight of a fee among its slot (BasicFee, DispensingFee) or the chance per
  // mille of an addition on a line (per receipt for SummaryManagement and checked additions).
  // Variants: 0, they appear only now and then in place of their base act.
  int rate = 0;
  bool infantOnly = false;
  QString keyword;  // set for the checked additions
  int base = -1;    // for a variant, the index of its base act in the master
  TodaysPlace today = TodaysPlace::AsSlot;
};

struct Catalogue {
  std::vector<Act> master;  // the base acts first, then their numbered variants
  std::vector<Act> absent;  // acts that the claims use but the master lacks, one per slot
};

// The base acts: the fewest rows a master can have.
int MinimumMasterRows();
int MaximumMasterRows();

// A master of rows acts. The same rows give the same master.
Catalogue BuildCatalogue(int rows);

// Writes the master as m.csv lines, in code order: 65 fields, text fields double-quoted.
void WriteMaster(const Catalogue& catalogue, RecordWriter& writer);

}  // namespace gen_month
