#pragma once
#include "platform/money/Currency.h"

#include <QString>

// The loyalty factor of a customer: points earned per currency unit of net
// purchases, counted over the last diasExpiracao days.
class TFator {
public:
    int idFator() const { return FidFator; }
    void setIdFator(int v) { FidFator = v; }
    const QString& dsFator() const { return FdsFator; }
    void setDsFator(const QString& v) { FdsFator = v; }
    Currency vlFator() const { return FvlFator; }
    void setVlFator(Currency v) { FvlFator = v; }
    int diasExpiracao() const { return FdiasExpiracao; }
    void setDiasExpiracao(int v) { FdiasExpiracao = v; }

private:
    int FidFator = 0;
    QString FdsFator;
    Currency FvlFator;
    int FdiasExpiracao = 0;
};
