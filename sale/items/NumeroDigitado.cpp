/*
 * Turns what the operator typed into a whole number, a percentage or an exact decimal, or into a
 * sentence saying why it was refused. Each reader trims the text, marks a blank one as vazio, and
 * otherwise fills either the value or recusa, so callers test vazio first and the value next. The
 * messages quote the trimmed text, not the cleaned digits. perguntarNumero repeats its question
 * around lerNumeroDigitado until it gets a number, a blank or a cancel.
 */
#include "sale/items/NumeroDigitado.h"

#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

namespace {
// Nine digits keep toInt below from overflowing: 999999999 fits a 32-bit int, while ten digits
// could pass 2147483647.
constexpr int MAXIMO_DE_ALGARISMOS = 9;
}

TNumeroDigitado lerNumeroDigitado(const QString& digitado, const QString& oQue, bool brancosEntreAlgarismos) {
    TNumeroDigitado r;
    const QString texto = digitado.trimmed();
    if (texto.isEmpty()) {
        r.vazio = true;
        return r;
    }
    QString lido;
    bool soAlgarismos = true;
    for (const QChar c : texto) {
        if (brancosEntreAlgarismos && c == QLatin1Char(' ')) continue;
        // Compared with '0' to '9' and not by QChar::isDigit, which would also take the digits of
        // other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) soAlgarismos = false;
        lido += c;
    }
    if (!soAlgarismos) {
        if (texto.startsWith(QLatin1Char('-')) || texto.startsWith(QLatin1Char('+')))
            r.recusa = QStringLiteral("«%1» não é %2: digite só algarismos, sem sinal (por exemplo 57).").arg(texto, oQue);
        else
            r.recusa = QStringLiteral("«%1» não é %2: digite só algarismos (por exemplo 57).").arg(texto, oQue);
        return r;
    }
    // Zeros in front do not count against the limit: "0000000057" becomes "57". The last digit is
    // kept, so "000" becomes "0" and is refused below as less than 1.
    QString algarismos = lido;
    while (algarismos.size() > 1 && algarismos.startsWith(QLatin1Char('0'))) algarismos.remove(0, 1);
    if (algarismos.size() > MAXIMO_DE_ALGARISMOS) {
        r.recusa = QStringLiteral("«%1» não é %2: tem algarismos demais.").arg(texto, oQue);
        return r;
    }
    const int n = algarismos.toInt();
    if (n <= 0) {
        r.recusa = QStringLiteral("«%1» não é %2: o número começa em 1.").arg(texto, oQue);
        return r;
    }
    r.numero = n;
    return r;
}

std::optional<int> perguntarNumero(const QString& titulo, const QString& rotulo, const QString& oQue, QWidget* pai) {
    QString resposta;
    for (;;) {
        if (!ui::pedirTexto(titulo, rotulo, resposta, pai)) return std::nullopt;
        const TNumeroDigitado lido = lerNumeroDigitado(resposta, oQue);
        if (lido.vazio) return std::nullopt;
        if (lido.numero) return lido.numero;
        ui::aviso(lido.recusa);
        resposta = resposta.trimmed();
    }
}

TPercentualDigitado lerPercentualDigitado(const QString& digitado, const QString& oQue) {
    TPercentualDigitado r;
    const QString texto = digitado.trimmed();
    if (texto.isEmpty()) {
        r.vazio = true;
        return r;
    }
    const std::optional<Currency> lido = decimal::moedaDigitada(texto);
    if (!lido)
        r.recusa = QStringLiteral("«%1» não é %2: digite só algarismos, com uma vírgula antes das casas decimais "
                                  "(por exemplo 7,5).")
                       .arg(texto, oQue);
    else if (*lido < Currency())
        r.recusa = QStringLiteral("«%1» não é %2: a porcentagem não pode ser negativa.").arg(texto, oQue);
    else
        r.valor = lido;
    return r;
}

TDecimalDigitado lerDecimalDigitado(const QString& digitado, const QString& oQue) {
    TDecimalDigitado r;
    const QString texto = digitado.trimmed();
    if (texto.isEmpty()) {
        r.vazio = true;
        return r;
    }
    // The number stays text from here on, so the sign is tested on its first character and no
    // decimal is lost in a conversion.
    const std::optional<QString> lido = decimal::numeroDigitado(texto);
    if (!lido)
        r.recusa = QStringLiteral("«%1» não é %2: digite só algarismos, com uma vírgula antes das casas decimais "
                                  "(por exemplo 2,5).")
                       .arg(texto, oQue);
    else if (lido->startsWith(QLatin1Char('-')))
        r.recusa = QStringLiteral("«%1» não é %2: o número não pode ser negativo.").arg(texto, oQue);
    else
        r.numero = lido;
    return r;
}
