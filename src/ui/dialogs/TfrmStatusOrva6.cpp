/*
 * Shows a wait icon beside a wrapping bold text on a DialogOverlay with no buttons; SetText
 * replaces the text and places the box again for its new height.
 */
#include "TfrmStatusOrva6.h"

#include "TdmImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmStatusOrva6::TfrmStatusOrva6() : DialogOverlay(680, false)
{
    auto *content = new QWidget(Box());
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(U(8), U(12), U(8), U(12));
    row->setSpacing(U(24));
    FIcon = new QLabel(content);
    FIcon->setFixedSize(U(56), U(56));
    FIcon->setPixmap(TdmImages::Instance().Image(QStringLiteral("icones"), QStringLiteral("wait"), FIcon->size()));
    FLabel = new QLabel(content);
    FLabel->setObjectName(QStringLiteral("lblStatus"));
    FLabel->setWordWrap(true);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setMinimumHeight(U(56));
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(Look().text.name()).arg(U(22)));
    row->addWidget(FIcon, 0, Qt::AlignVCenter);
    row->addWidget(FLabel, 1);
    Body()->addWidget(content);
}

// The caller translates the text. FTranslateKey keeps the key as given so TranslateKey() can
// report what was asked for, while the label holds only the shown text.
void TfrmStatusOrva6::SetText(const QString &_KeyOrText, const QString &_Shown)
{
    FTranslateKey = _KeyOrText;
    FLabel->setText(_Shown);
    PlaceBox();
}

QString TfrmStatusOrva6::Text() const
{
    return FLabel->text();
}
