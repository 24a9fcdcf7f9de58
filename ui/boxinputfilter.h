// What a box lets in, typed, pasted, dropped or sent by an input method: the
// characters a user can see, so that what a box shows is what the rules read.
// Control and format characters (the direction marks and overrides among
// them) never enter; the no-break and ideographic spaces enter as the blank
// they look like, the minus sign as the hyphen-minus the rules read as a sign,
// full-width digits, signs and period as their ASCII forms. Any other text
// enters as it is: a box refuses nothing a user can see.
#pragma once

#include <QValidator>

class QLineEdit;

class BoxInputFilter : public QValidator
{
    Q_OBJECT

public:
    static void applyTo(QLineEdit *box);

    // Takes the text in as the box will hold it, the cursor moved with it.
    State validate(QString &input, int &position) const override;

private:
    using QValidator::QValidator;
};
