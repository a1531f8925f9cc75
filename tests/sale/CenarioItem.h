#pragma once
// A sale in progress for the tests of the item chain: the shift's settings
// (a normal-regime issuer in SP), the installation switches, the sale, the
// document options, the tax tables of a test database (demo data plus the
// rows below) and a screen that records what the chain asks of it and serves
// product rows from memory.

#include "fiscal/item/TabelasFiscais.h"
#include "platform/db/Query.h"
#include "sale/items/ConstrucaoItem.h"
#include "fiscal/item/ContextoItem.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <functional>
#include <memory>

class TelaItemDeTeste : public TTelaItem {
public:
    QHash<QString, TLinhaProduto> produtos;
    TLinhaProduto atual;
    QStringList procurados;
    int totais = 0;
    QList<double> descontosDosTotais;
    int espelhos = 0;
    QMap<int, QString> cstNaGrid;
    QList<TDadosItemTela> itensAdicionados;
    std::function<bool(const TDadosItemTela&)> aoAdicionar;
    QMap<CampoTela, QString> campos;
    QList<CampoTela> focos;
    int desligados = 0;
    int ligados = 0;
    int linhasGridVenda = 0;
    int mostrasST = 0;
    QMap<int, QStringList> linhasGridNFe;   // a merged line's quantity, price and total

    const TLinhaProduto* selecionarProduto(const QString& codigo, const QString&, int, const QString&) override {
        procurados << codigo;
        auto it = produtos.constFind(codigo);
        if (it == produtos.constEnd()) return nullptr;
        atual = *it;
        return &atual;
    }
    bool setDadosItem(const TDadosItemTela& dados) override {
        itensAdicionados << dados;
        return aoAdicionar ? aoAdicionar(dados) : true;
    }
    void calcularTotaisNF(double pDesconto) override {
        ++totais;
        descontosDosTotais << pDesconto;
    }
    void gravarEspelhoVenda(const TItemNF&) override { ++espelhos; }
    void atualizarCstNaGrid(int posicao, const QString& cst) override { cstNaGrid[posicao] = cst; }
    void limparGridVenda() override { linhasGridVenda = 0; }
    void preencherGridDosProdutos(const QString&, const QString&, const QString&, const QString&, const QString&,
                                  const QString&) override {
        ++linhasGridVenda;
    }
    void mostrarTotaisIcmsST() override { ++mostrasST; }
    void atualizarLinhaGridNFe(int posicao, const QString& quantidade, const QString& preco,
                               const QString& total) override {
        linhasGridNFe[posicao] = QStringList{quantidade, preco, total};
    }
    void escreverCampo(CampoTela campo, const QString& texto) override { campos[campo] = texto; }
    void focarCampo(CampoTela campo, bool) override { focos << campo; }
    void desligarEnterComoTab() override { ++desligados; }
    void ligarEnterComoTab() override { ++ligados; }
};

// A goods product: resale, CST 000 at 18 %, PIS 01 at 0,65 % and COFINS 3 %.
inline TLinhaProduto produtoDeTeste(int codigo, const QString& cst = QStringLiteral("000"), double aliquota = 18) {
    TLinhaProduto p;
    p.cdProduto = codigo;
    p.nmProduto = QStringLiteral("PRODUTO %1").arg(codigo);
    p.dsprodutonota = p.nmProduto;
    p.dsUnidade = QStringLiteral("UN");
    p.cdGrupo = 2;
    p.nmGrupo = QStringLiteral("Mercearia");
    p.NCM = QStringLiteral("1006.30.21");
    p.codigoNCM = 3;
    p.dsflag = QStringLiteral("C");
    p.cstICMS = cst;
    p.aliquotaICMS_ISSQN = aliquota;
    p.cstPIS = QStringLiteral("01");
    p.aliquotaPis = 0.65;
    p.aliquotaCofins = 3;
    p.Fabricacao = QStringLiteral("T");
    p.vlPreco = Currency::deDouble(10);
    p.vlAtacado = Currency::deDouble(9);
    p.nrQtdReal = 1000;
    return p;
}

// A sale on the test database's tables.
class CenarioItem {
public:
    explicit CenarioItem(db::Conexao& conexao) : tabelas(conexao) {
        config.vEstado = QStringLiteral("SP");
        config.vTipoEmpresa = QStringLiteral("N");
        config.vEmpresa = QStringLiteral("DEMO");
        config.vCasasPreco = 2;
        config.vCasasQtd = 3;
        config.vMaxQtd = 999;
        config.vEstqNegativo = QStringLiteral("S");
        config.aliquotaInterna_ICMS = 18;
        config.cdMunicipioDoEmitente = QStringLiteral("3550308");
        config.destacarIcmsNotaDeCupom = QStringLiteral("S");
        ctx = std::make_unique<TContextoItem>(config, perfil, venda, opcoes, tabelas, conexao, tela);
        ctx->dataServidor = QStringLiteral("15/03/2024");
    }

    // The recipient: a company with registration in the state given.
    TDestinatario2G& destinatario(const QString& uf, int indFinal = 0, int idDest = 1,
                                  const QString& indIEDest = QStringLiteral("1"),
                                  const QString& tipo = QStringLiteral("PJCOMIE"),
                                  const QString& codigo = QStringLiteral("3")) {
        DadosDestinatario d;
        d.UF = uf;
        d.indFinal = indFinal;
        d.idDest = idDest;
        d.indIEDest = indIEDest;
        d.tipoDestinatario = tipo;
        d.codigo = codigo;
        venda.dest = TDestinatario2G::NovoDestinatario(d);
        return *venda.dest;
    }
    // A final consumer outside the ICMS in another state.
    TDestinatario2G& consumidorFinalInterestadual(const QString& uf) {
        return destinatario(uf, 1, 2, QStringLiteral("9"), QStringLiteral("PFSEMIE"), QStringLiteral("2"));
    }
    // The NF-e tab, a sale by nature (launch type 2, nature 0).
    void nfe(int tipoLancamento = 2, int natureza = 0) {
        opcoes.isNFC = false;
        opcoes.tipoLancamento = tipoLancamento;
        opcoes.natureza = natureza;
    }
    void simples() { config.vTipoEmpresa = QStringLiteral("S"); }

    // Builds a line of the product (the row is made current and registered
    // with the screen's look-up).
    bool construir(const TLinhaProduto& p, const QString& quantidade, const QString& preco,
                   const QString& cfop = QStringLiteral("5102"), QString* motivo = nullptr,
                   bool itemComDesconto = false) {
        tela.produtos[QString::number(p.cdProduto)] = p;
        produtoAtual = p;
        ctx->produto = &produtoAtual;
        int posicao = ++ultimaPosicao;
        return TConstrucaoItem(*ctx).instanciarItem(QString::number(p.cdProduto), p.nmProduto, p.dsUnidade,
                                                    quantidade, preco, p.NCM, cfop, p.cstICMS, posicao,
                                                    QStringLiteral("0"), false, QString(), itemComDesconto,
                                                    Currency(), motivo);
    }
    TItemNF& ultimo() { return *venda.listaDeItensNF->Items(venda.listaDeItensNF->Count() - 1); }
    int quantidadeDeItens() const { return venda.listaDeItensNF ? venda.listaDeItensNF->Count() : 0; }

    TConfiguracoesPrincipal config;
    PerfilInstalacao perfil;
    TDadosVenda venda;
    TOpcoesDocumento opcoes;
    TTabelasFiscais tabelas;
    TelaItemDeTeste tela;
    TLinhaProduto produtoAtual;
    std::unique_ptr<TContextoItem> ctx;
    int ultimaPosicao = 0;
};

// The test database: demo data plus a state "ZZ" (internal rate 10 %), the
// CEST 1709800 on NCM 3 and the Simples credit rate of CSOSN 900.
class TesteDeItem : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("INSERT INTO Estado (dsUF, nmEstado, nrICMS, nrISS, Icms_Revenda, aliqCombatePobreza, "
                                "dsInscriEstadContribSubstituto) VALUES ('ZZ', 'TESTE', 10, 0, 10, 0, '')"));
        executar(QStringLiteral("INSERT INTO TB_CEST (IdCEST, CEST) VALUES (2, '1709800')"));
        executar(QStringLiteral("UPDATE ClFiscal SET IdCEST = 2 WHERE cdCodigo = 3"));
        executar(QStringLiteral("INSERT INTO CodigoST (dsSituacaoTributaria, AliqCredSN) VALUES ('0900', 1.25)"));
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
    }
    void TearDown() override {
        cenario.reset();
        TesteEmModulo::TearDown();
    }
    CenarioItem& c() { return *cenario; }

    std::unique_ptr<CenarioItem> cenario;
};
