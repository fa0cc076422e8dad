#pragma once

#include "DialogOverlay.h"

class QLabel;

// The status overlay: a text without buttons over a darkened screen (the wait text, scanner
// status texts). It cannot be answered; it stays until hidden or given another text.
class TfrmStatusOrva6 : public DialogOverlay
{
    Q_OBJECT
public:
    TfrmStatusOrva6();

    // The key or text as given, and the text shown (already translated).
    void SetText(const QString &_KeyOrText, const QString &_Shown);
    QString TranslateKey() const { return FTranslateKey; }
    QString Text() const;

private:
    QLabel *FIcon = nullptr;
    QLabel *FLabel = nullptr;
    QString FTranslateKey;
};
