#pragma once

#include "ScreenBase.h"

class QLabel;
class QPushButton;

// The updates screen: database and program update themselves at start-up; this screen
// points the technician to the maker's online store, opened in the default browser.
class TfrmAtualizacoesOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmAtualizacoesOrva6(QString _StoreUrl, QWidget *_Parent = nullptr);

    void Prepare();
    void acnOpenKestStore();
    void acnBack();

    // Opens a web address; the system browser unless a test replaces it.
    std::function<bool(const QString &_Url)> FOpenUrl;

    QString PanelText() const;
    QPushButton *StoreButton() const { return FBtnKestStore; }

protected:
    void Back() override { acnBack(); }
    void Choose() override { acnOpenKestStore(); }

private:
    QString FStoreUrl;
    QWidget *FLayKestStore = nullptr;
    QPushButton *FRetKestStore = nullptr;
    QLabel *FLblTextoKestStore = nullptr;
    QPushButton *FBtnKestStore = nullptr;
};
