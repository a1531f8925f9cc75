#include <gtest/gtest.h>

#include "core/DAOEndereco.h"
#include "core/FuncoesConsulta.h"
#include "customers/JurosParcelas.h"
#include "devices/CatracaHenry.h"
#include "payment/ClassesPagamento.h"
#include "printing/RelDuplicatas.h"
#include "printing/RelModelo.h"
#include "printing/RelPedidos.h"
#include "printing/RelRecibo.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LinhaDaConfiguracaoTest {

// The shop's settings are row 1 of Configuracao, the row the login reads and
// will not start without. Another program of the shop may keep a row of its
// own beside it (another company of the group, a template): every reader
// takes row 1 whatever else the table holds and in whatever order the
// engine returns the rows. The other row is written first, so PostgreSQL
// hands it out first; with code 0 SQLite does too, and it sorts first.
namespace {

struct Leitura {
    const char* nome;
    std::function<QString(db::Conexao&)> ler;
    QString daLoja;  // what row 1 says
};

QString rotulo(rel::Controle& c) { return c.texto.trimmed(); }

const std::vector<Leitura>& leituras() {
    static const std::vector<Leitura> tabela{
        {"nome da empresa", [](db::Conexao& c) { return retornarNomeEmpresa(c); }, QStringLiteral("LOJA UM")},
        {"livraria", [](db::Conexao& c) { return isLivraria(c) ? QStringLiteral("sim") : QStringLiteral("não"); },
         QStringLiteral("sim")},
        {"limite de desconto", [](db::Conexao& c) { return QString::number(retornarPorcentagemDesconto(c)); },
         QStringLiteral("10")},
        {"município do endereço sem município",
         [](db::Conexao&) {
             try {
                 const auto e = TDAOEndereco::GetEnderecoPrincipal(20);
                 return e ? QString::number(e->cdMunicipio()) : QStringLiteral("sem endereço");
             } catch (const std::exception& x) {
                 return QStringLiteral("erro: %1").arg(QString::fromUtf8(x.what()));
             }
         },
         QStringLiteral("4209102")},
        {"ramo de atividade do crediário",
         [](db::Conexao& c) { return TPagamentoEmCrediario(&c).getRamoAtividade(); }, QStringLiteral("D")},
        {"juros ao dia", [](db::Conexao& c) { return QString::number(lerTaxaJurosDia(c)); }, QStringLiteral("0.5")},
        {"pasta da catraca", [](db::Conexao& c) { return TDAOCatracaHenry::getCaminhoXML(c); },
         QStringLiteral("/catraca/loja")},
        {"relatório modelo",
         [](db::Conexao& c) { return rotulo(TFrmMdRel(c).controle(QStringLiteral("QRLblEmpresa"))); },
         QStringLiteral("LOJA UM")},
        {"recibo A4",
         [](db::Conexao& c) { return rotulo(TFrmRel_Recibo(c, true).controle(QStringLiteral("QRLblEmpresa"))); },
         QStringLiteral("LOJA UM")},
        {"relatório de pedidos",
         [](db::Conexao& c) { return rotulo(TfrmRelPedidos(c).controle(QStringLiteral("QRLblEmpresa"))); },
         QStringLiteral("LOJA UM")},
        {"duplicatas",
         [](db::Conexao& c) {
             return rotulo(TFormRelDuplicatas(c).QuickRep1.controle(QStringLiteral("QRLblEmpresa")));
         },
         QStringLiteral("LOJA UM")},
    };
    return tabela;
}

class LinhaDaConfiguracao : public TesteEmModulo {
protected:
    void gravarLinha(int codigo, const QString& empresa, const QString& livraria, int desconto,
                     const QString& municipio, const QString& ramo, const QString& juros, const QString& catraca) {
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, livraria, dsPorcDesconto, "
                                "Codigo_Municipio, Campo_8, nrJurosDia, dsCaminhoCatraca, dsEndereco, dsCidade, dsUf) "
                                "values (:cd, :empresa, :livraria, :desconto, :municipio, :ramo, ") +
                     juros + QStringLiteral(", :catraca, 'RUA A', 'CIDADE', 'SC')"),
                 {{"cd", codigo},
                  {"empresa", empresa},
                  {"livraria", livraria},
                  {"desconto", desconto},
                  {"municipio", municipio},
                  {"ramo", ramo},
                  {"catraca", catraca}});
    }
};

} // namespace

TEST_P(LinhaDaConfiguracao, CadaLeituraTomaALinhaDaLojaComOutraLinhaNaTabela) {
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, cdMunicipio) values (20, 'RUA B', NULL)"));
    for (int outra : {0, 2}) {
        SCOPED_TRACE(outra);
        executar(QStringLiteral("delete from Configuracao"));
        gravarLinha(outra, QStringLiteral("OUTRA EMPRESA"), QStringLiteral("N"), 90, QStringLiteral("1111111"),
                    QStringLiteral("X"), QStringLiteral("9"), QStringLiteral("/catraca/outra"));
        gravarLinha(1, QStringLiteral("LOJA UM"), QStringLiteral("S"), 10, QStringLiteral("4209102"), QStringLiteral("D"),
                    QStringLiteral("0.5"), QStringLiteral("/catraca/loja"));
        for (const Leitura& l : leituras()) {
            SCOPED_TRACE(l.nome);
            EXPECT_EQ(l.ler(modulo().conexao()).toStdString(), l.daLoja.toStdString());
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(LinhaDaConfiguracao);

} // namespace arquivo_LinhaDaConfiguracaoTest
