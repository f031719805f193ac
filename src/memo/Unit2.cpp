#include "memo/Unit2.h"

#include <QCloseEvent>
#include <QPrinter>

#include "ui/Fonts.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  ui::ApplyWindowFont(this, 11);
  setWindowIcon(QIcon(QStringLiteral(":/tremoa-256.png")));
  PageControl1->setCurrentIndex(0);
  WireEvents();
}

TForm2::~TForm2() = default;

QPrinter& TForm2::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

QString TForm2::MemoPath() const { return Label1->text() + QStringLiteral("メモ.rtf"); }

void TForm2::WireEvents() {}

void TForm2::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void TForm2::closeEvent(QCloseEvent* event) { event->accept(); }
