/*
 * Reads the shop's configuration through TDAOLoja, altering only the case of the profile flag, and
 * cuts texts into lines of fixed width.
 */
#include "core/NEGLoja.h"

#include "core/DAOLoja.h"
#include "platform/Excecao.h"

QString TNEGLoja::getFlagEmpresaConfiguracao() { return TDAOLoja::getFlagEmpresaConfiguracao().toUpper(); }

int TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda() { return TDAOLoja::getConfiguracaoOrdemImpressaoPreVenda(); }

std::unique_ptr<TEndereco> TNEGLoja::getConfiguracaoEndereco() { return TDAOLoja::getConfiguracaoEndereco(); }

QString TNEGLoja::getCongiguracaoCNPJ() { return TDAOLoja::getCongiguracaoCNPJ(); }

Currency TNEGLoja::getConfiguracaoImpostosFederais() { return TDAOLoja::getConfiguracaoImpostosFederais(); }

Currency TNEGLoja::getConfiguracaoCustoFixo() { return TDAOLoja::getConfiguracaoCustoFixo(); }

QStringList TNEGLoja::converterStringToList(const QString& texto, int tamanhoLinha) {
    // A width of 0 would never advance the loop below, so it is refused first.
    if (tamanhoLinha < 1) throw Excecao(QStringLiteral("Largura de linha inválida: %1").arg(tamanhoLinha));
    QStringList linhas;
    // Width 4 cuts "ABCDEFGHIJ" into "ABCD", "EFGH" and "IJ"; word boundaries are ignored.
    for (qsizetype inicio = 0; inicio < texto.size(); inicio += tamanhoLinha) linhas << texto.mid(inicio, tamanhoLinha);
    return linhas;
}
