#pragma once
#include "core/DOMEndereco.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <memory>

class TNEGLoja {
public:
    // The installation profile code (Campo_19) upper-cased.
    static QString getFlagEmpresaConfiguracao();
    // As TDAOLoja.
    static int getConfiguracaoOrdemImpressaoPreVenda();
    static std::unique_ptr<TEndereco> getConfiguracaoEndereco();
    static QString getCongiguracaoCNPJ();
    static Currency getConfiguracaoImpostosFederais();
    static Currency getConfiguracaoCustoFixo();

    // Cuts the text into consecutive lines of tamanhoLinha characters (the
    // last one shorter); an empty text gives no line. Throws Excecao for a
    // width below 1.
    static QStringList converterStringToList(const QString& texto, int tamanhoLinha);
};
