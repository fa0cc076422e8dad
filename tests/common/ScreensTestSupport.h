#pragma once

#include "TTipoIdioma.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ManualClock;
class OrvaDialogService;
class QSize;
class QWidget;
class ScreenBase;
class TClassMenu;

// The application's dictionary in _Idioma as the process-wide one.
void UseLanguage(TTipoIdioma _Idioma);
// The common screen sizes, the design size first.
extern const QSize kScreenSizes[4];
// _Screen laid out on a _Size screen: nothing below the screen's edge, the footer whole;
// the picture saved to _File.
void ExpectFits(ScreenBase *_Screen, const QSize &_Size, const QString &_File);
// Finishes every open screen, the top one first, and lets the host free them.
void CloseAllScreens();
// _W at the design size, saved as _Folder/_Name.png (the folder made when missing).
void SaveScreenshot(QWidget *_W, const QString &_Folder, const QString &_Name);
// The manual clock run 25 ms at a time for _Ms, with _Tick (the screens' step timers) and the
// window's queued work after each step, until _Done says so; then what the dialogs deferred.
void PumpSteps(ManualClock &_Clock, qint64 _Ms, const std::function<void()> &_Tick,
               const std::function<bool()> &_Done = {});
// Runs what the dialogs deferred (answers) and frees what they released.
void Settle();
// A menu model holding the scanner's user messages (number, text), installed process-wide.
TClassMenu *InstallMenuWithMessages(const std::vector<std::pair<int, QString>> &_Mensagens);

// Every dialog test starts and ends with no dialog on screen, Portuguese texts and no menu
// model; the real dialog service is installed, as main() does.
class DialogTest : public ::testing::Test
{
protected:
    DialogTest();
    ~DialogTest() override;
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<OrvaDialogService> dialogs;
};
