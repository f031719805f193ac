#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "memo/Unit2.h"
#include "support/Find.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace testing_support {

// Builds both windows on a fresh program folder with scripted dialogs, as the program does at
// start: the main window first, then the memo window; showing the main window runs start-up.
class WindowTest : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;

  void TearDown() override;

  // Creates the windows without showing them (FormCreate only), on the fresh program folder or
  // on the files folder and user guide given (an installed program's).
  void Create(const QString& filesFolder = {}, const QString& helpFile = {});
  // Creates and shows them: FormShow runs.
  void Start(const QString& filesFolder = {}, const QString& helpFile = {});
  // A first start on an empty folder answers the first-run message.
  void StartWithMaster(const QByteArray& mcsvBytes);

  template <class T>
  T* Control(const QString& name) {
    return Find<T>(form1.get(), name);
  }
  // Saves a picture of the main window (and the memo window when shown) for people to look at.
  void Screenshot(const QString& name, QWidget* window = nullptr);
};

// Runs the event loop with the action, until the program ends or for at most a second; true
// when the program ended.
bool ProgramEnds(const std::function<void()>& action);

// Clicks the tick box of an item of a check list, as the user does.
void ClickTickBox(ui::CheckListBox* list, int index);

}  // namespace testing_support
