// Fitting the patient list's columns must give what measuring every text would give, however
// the widths are found.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStringList>

#include "tables/StringTable.h"
#include "ui/Fonts.h"
#include "ui/StringGrid.h"

using namespace Qt::StringLiterals;

namespace {

// Every column: its widest text plus 10, at least the minimum.
std::vector<int> MeasureEveryText(const tables::StringTable& table, const QFont& font,
                                  int minimum) {
  const QFontMetrics metrics(font);
  std::vector<int> widths;
  for (int c = 0; c < table.ColCount(); ++c) {
    int width = minimum;
    for (int r = 0; r < table.RowCount(); ++r)
      if (!table.Cell(c, r).isEmpty())
        width = std::max(width, metrics.horizontalAdvance(table.Cell(c, r).toString()) + 10);
    widths.push_back(width);
  }
  return widths;
}

TEST(FitColumnsTest, WidthsAreThoseOfTheWidestTexts) {
  // Names of every kind (kerning pairs, ligatures, a tab, a character beyond the BMP), dates
  // and digits beside letters that may kern with them, row numbers, and an empty column.
  const QStringList names{u"患者名"_s,     u"山田　太郎"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ"_s,       u"AVAVAVAVAV"_s,
                          u"WAVE To Ty"_s, u"office ffi"_s, u"a\tb"_s,           u"𠮷野　𠮷"_s,
                          u"髙﨑　德"_s,   u" "_s,          u"iiiiiiiiiiiiii"_s, u"ＷＷＷＷ"_s};
  const QStringList dates{u"生年月日"_s, u"S45.01.01"_s, u"H1.1.1"_s, u"11.11"_s,
                          u"T1"_s,       u"Y7"_s,        u"7."_s,     u"1A"_s,
                          u"L1"_s,       u"P4"_s,        u"7/7/7"_s,  u"r1r1"_s};
  // The widths of a font are kept from one fit to the next: fonts of one family at two sizes,
  // and the window font, must each be measured as they are.
  const std::pair<QString, int> fonts[] = {
      {u"DejaVu Serif"_s, 13},      {u"DejaVu Sans"_s, 13},          {u"DejaVu Sans"_s, 22},
      {u"Noto Serif CJK JP"_s, 13}, {u"DejaVu Math TeX Gyre"_s, 13}, {QString(), 0}};
  for (const auto& [family, pixels] : fonts) {
    tables::StringTable table;
    table.Reset(0, 0, 4, 2001);
    for (int r = 0; r < 2001; ++r) {
      table.SetCell(0, r, names[r % names.size()]);
      table.SetCell(1, r, dates[(r * 7) % dates.size()]);
      table.SetCell(2, r, QString::number(r * 37 % 2001));
    }
    ui::StringGrid grid;
    if (family.isEmpty()) {
      ui::ApplyWindowFont(&grid, 12);
    } else {
      QFont font(family);
      font.setPixelSize(pixels);
      grid.setFont(font);
    }
    grid.SetTable(&table);
    for (const int minimum : {20, 400}) {
      grid.FitColumns(minimum);
      const std::vector<int> expected = MeasureEveryText(table, grid.font(), minimum);
      for (int c = 0; c < table.ColCount(); ++c)
        EXPECT_EQ(grid.ColWidth(c), expected[c])
            << family.toStdString() << " " << pixels << " px, column " << c;
    }
    grid.SetTable(nullptr);
  }
}

TEST(FitColumnsTest, ManyRowsManyShapesAndTheWidestLate) {
  // Names of many lengths, the widest near the end; more text shapes in a column than are
  // kept at hand, met in turn; row numbers; many narrow letters, whose bound is the largest,
  // beside fewer wide ones.
  const QString letters = u"山田花子ＡVAWTo.ｱｲ髙﨑 iW"_s;
  const QStringList shapes{u"S45.01.01"_s, u"H1.1.1"_s, u"T1"_s,    u"7."_s,
                           u"1A"_s,        u"r1r1"_s,   u"11.11"_s, u"R07.12.31"_s,
                           u"M1-2"_s,      u"(1)"_s,    u"1/2"_s,   u"12:30"_s,
                           u"Y7"_s,        u"L1"_s,     u"1\t2"_s,  u"P4"_s};
  tables::StringTable table;
  const int rows = 9000;
  table.Reset(0, 0, 4, rows);
  quint32 seed = 7;
  for (int r = 0; r < rows; ++r) {
    QString name;
    seed = seed * 1664525u + 1013904223u;
    const int length = 1 + static_cast<int>((seed >> 8) % 8);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1664525u + 1013904223u;
      name += letters[static_cast<qsizetype>((seed >> 8) % letters.size())];
    }
    table.SetCell(0, r, name);
    QString shape = shapes[(r * 5 + r / 7) % shapes.size()];
    table.SetCell(1, r, shape.replace(u'1', QChar(u'0' + r % 10)));
    table.SetCell(2, r, QString::number(r * 7919 % 100003));
    table.SetCell(3, r, r % 2 ? QString(30, u'i') : QString(10, u'M'));
  }
  table.SetCell(0, 8500, u"ＷＷＷＷＷＷＷＷＷＷ"_s);
  for (const QString& family : {u"DejaVu Sans"_s, QString()}) {
    ui::StringGrid grid;
    if (family.isEmpty()) {
      ui::ApplyWindowFont(&grid, 12);
    } else {
      QFont font(family);
      font.setPixelSize(13);
      grid.setFont(font);
    }
    grid.SetTable(&table);
    grid.FitColumns(20);
    const std::vector<int> expected = MeasureEveryText(table, grid.font(), 20);
    for (int c = 0; c < table.ColCount(); ++c)
      EXPECT_EQ(grid.ColWidth(c), expected[c]) << family.toStdString() << " column " << c;
    grid.SetTable(nullptr);
  }
}

}  // namespace
