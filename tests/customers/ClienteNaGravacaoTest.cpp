// Every text of the product's code that inserts a customer's code (a column
// cdPessoa or cdCliente) into a table sits in a file that reads the customer
// again inside its transaction (exigirClienteNaGravacao, or the form sent
// without waiting, enfileirarClienteNaGravacao), or is listed below
// with why a customer deleted by another till cannot be written there. A new
// site fails until it does one or the other; a listed site that no longer
// inserts such a row fails too.

#include <gtest/gtest.h>

#include "tests/fixtures/CaminhosDeTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ClienteNaGravacaoTest {

namespace {

// File and table, and why the site needs no look at the customer.
const QMap<QString, QString>& sitesSemOlhar() {
    static const QMap<QString, QString> sites{
        {QStringLiteral("core/DAOUsoPontos.cpp UsoPontos"),
         QStringLiteral("written inside the sale's store, after its look at the customer")},
        {QStringLiteral("payment/LiquidacaoCreditoCliente.cpp Recibo"),
         QStringLiteral("the settlement with customer credit runs inside the sale's store, after its look")},
        {QStringLiteral("sale/imports/ImportacaoPrevenda.cpp PedidoVendido"),
         QStringLiteral("the orders sold, written inside the sale's store, after its look")},
        {QStringLiteral("sale/store/ConfirmacaoLancamento.cpp Lancto"),
         QStringLiteral("the look-up's probe of a launch key, always rolled back")},
        {QStringLiteral("core/InstalacaoDemo.cpp Lancto"), QStringLiteral("the demo installation's own data")},
        {QStringLiteral("core/InstalacaoDemo.cpp Caixa"), QStringLiteral("the demo installation's own data")},
        {QStringLiteral("core/InstalacaoDemo.cpp Parcela"), QStringLiteral("the demo installation's own data")},
        {QStringLiteral("customers/BaixaParcelas.cpp Caixa"),
         QStringLiteral("a settlement of the customer's instalments: their launch stops any deletion")},
        {QStringLiteral("customers/BaixaParcelas.cpp Recibo"),
         QStringLiteral("a settlement of the customer's instalments: their launch stops any deletion")},
        {QStringLiteral("customers/ReceberCartao.cpp Lancto"),
         QStringLiteral("the card receivable of a settlement of the customer's instalments, as above")},
        {QStringLiteral("customers/ReceberCartao.cpp Parcela"),
         QStringLiteral("the card receivable of a settlement of the customer's instalments, as above")},
        {QStringLiteral("payment/ChequesLiquidacao.cpp Cheque"),
         QStringLiteral("the cheques of a settlement of the customer's instalments, as above")},
        {QStringLiteral("customers/CadastroCliente.cpp Telefone"),
         QStringLiteral("the first telephone of a customer being created in the same transaction")},
        {QStringLiteral("customers/CadastroCliente.cpp PESSOA_ALT_SPED"),
         QStringLiteral("the change log of the protected change, refused first when the customer is gone")},
        {QStringLiteral("fiscal/CartaArquivada.cpp XML_Emitidos"),
         QStringLiteral("the customer of a stored launch, which stops any deletion")},
        {QStringLiteral("payment/AdmTef.cpp Lancto"), QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("payment/AdmTef.cpp Caixa"), QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("payment/CaixaOperacoes.cpp Lancto"), QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("payment/CaixaOperacoes.cpp Caixa"), QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("payment/CaixaOperacoes.cpp MovCaixa"), QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("payment/CaixaOperacoes.cpp AbreCupom"), QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("payment/FechamentoParcialCaixa.cpp AbreCupom"),
         QStringLiteral("the operator's code, not a customer's")},
        {QStringLiteral("sale/store/ComandaJuncao.cpp Orcamento"),
         QStringLiteral("the final consumer the merge looks up itself, never a customer chosen on a screen")},
    };
    return sites;
}

// "file table" of every site, with whether its file looks at the customer.
QMap<QString, bool> sitesNoCodigo() {
    static const QStringList pastas{QStringLiteral("app"),      QStringLiteral("core"),     QStringLiteral("customers"),
                                    QStringLiteral("devices"),  QStringLiteral("fiscal"),   QStringLiteral("payment"),
                                    QStringLiteral("platform"), QStringLiteral("printing"), QStringLiteral("sale"),
                                    QStringLiteral("startup")};
    // Texts split over lines ("..." "...") or joined by + QStringLiteral(...) read as one.
    static const QRegularExpression juntas(QStringLiteral(R"re("\s*\n\s*"|"\)\s*\+\s*QStringLiteral\(")re"));
    static const QRegularExpression insercao(QStringLiteral(R"re(insert\s+into\s+(\w+)\s*\(([^)]*)\))re"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression maxMaisUm(QStringLiteral(
        R"re(inserirComMaxMaisUm(?:JaBloqueada)?\(\s*\w+,\s*QStringLiteral\("(\w+)"\),\s*QStringLiteral\("\w+"\),\s*QStringLiteral\("([^"]*)"\))re"));
    static const QRegularExpression coluna(QStringLiteral(R"re(\b(cdPessoa|cdCliente)\b)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QDir raiz(caminhos::fontes());
    QMap<QString, bool> r;
    for (const QString& pasta : pastas) {
        QDirIterator it(raiz.filePath(pasta), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString nome = raiz.relativeFilePath(caminho);
            if (nome.startsWith(QStringLiteral("platform/db/schema/"))) continue;   // migrations and demo data
            QFile f(caminho);
            if (!f.open(QIODevice::ReadOnly)) continue;
            QString texto = QString::fromUtf8(f.readAll());
            texto.replace(juntas, QString());
            const bool olha = texto.contains(QStringLiteral("exigirClienteNaGravacao(")) ||
                              texto.contains(QStringLiteral("enfileirarClienteNaGravacao("));
            for (const QRegularExpression* re : {&insercao, &maxMaisUm}) {
                auto m = re->globalMatch(texto);
                while (m.hasNext()) {
                    const auto achado = m.next();
                    if (coluna.match(achado.captured(2)).hasMatch())
                        r.insert(nome + QLatin1Char(' ') + achado.captured(1), olha);
                }
            }
        }
    }
    return r;
}

} // namespace

TEST(ClienteNaGravacao, TodaInsercaoDeCodigoDeClienteOlhaOClienteOuDizPorQueNao) {
    const QMap<QString, bool> sites = sitesNoCodigo();
    ASSERT_FALSE(sites.isEmpty()) << "nenhuma fonte lida em " << caminhos::fontes().toStdString();
    for (auto it = sites.cbegin(); it != sites.cend(); ++it)
        EXPECT_TRUE(it.value() || sitesSemOlhar().contains(it.key()))
            << it.key().toStdString() << ": grava o código de um cliente sem exigirClienteNaGravacao";
    for (auto it = sitesSemOlhar().cbegin(); it != sitesSemOlhar().cend(); ++it)
        EXPECT_TRUE(sites.contains(it.key()) && !sites.value(it.key()))
            << it.key().toStdString() << ": listado, mas não insere mais o código de um cliente sem olhá-lo";
    // The stores this gate was made for.
    for (const char* site : {"sale/store/GravacaoVenda.cpp Lancto", "sale/store/GravacaoVenda.cpp Parcela",
                             "customers/CadastroTelefone.cpp Telefone", "customers/ContratosClientes.cpp Chamado"})
        EXPECT_TRUE(sites.value(QString::fromLatin1(site))) << site;
}

} // namespace arquivo_ClienteNaGravacaoTest
