// The sale's rows of the table of faults (tests/fixtures/FalhasDeEscrita.h):
// a sale with financial, one without (the NF-e tab's launch without payment
// rows: its header and COMMIT go in one flight) and one from a pre-sale
// (its number is the pre-sale's, no counter), each through every fault
// point. The store is the screen's (TGravacaoVenda); the restart is the
// login's settlement of the mark (confirmarLancamento, then the sale's
// event-log rows once, or the sale restored for F2).

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "platform/db/Query.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/FalhasDeEscrita.h"
#include "tests/sale/CenarioGravacao.h"

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FalhasDaVendaTest {

using namespace cenario_gravacao;

namespace {

enum class TipoDeVenda { ComFinanceiro, SemFinanceiro, DePrevenda };

class VendaEmTeste : public EscritaEmTeste {
public:
    explicit VendaEmTeste(TipoDeVenda tipo) : tipo_(tipo) {}

    QString nome() const override {
        switch (tipo_) {
        case TipoDeVenda::ComFinanceiro: return QStringLiteral("venda com financeiro");
        case TipoDeVenda::SemFinanceiro: return QStringLiteral("venda sem financeiro");
        case TipoDeVenda::DePrevenda: return QStringLiteral("venda de pré-venda");
        }
        return {};
    }
    void preparar(db::Conexao& admin) override {
        prepararBase(admin);
        if (tipo_ == TipoDeVenda::DePrevenda)
            admin.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (700, 5)"));
        marca_.reset();
        vendida_ = false;
    }
    void abrir(db::Conexao& caixa) override {
        g_.reset();
        venda_.reset();
        registro_ = std::make_unique<TRegistroDeEventos>(caixa);
        if (tipo_ == TipoDeVenda::SemFinanceiro) {
            venda_ = std::make_unique<VendaEmBranco>(caixa);
            venda_->item(QStringLiteral("201"), QTD_201, 4);
            venda_->item(QStringLiteral("202"), QTD_202, 1.5);
            venda_->v.semFinanceiro = true;
            venda_->v.pagamento = nullptr;
            venda_->v.isNFC = false;
        } else {
            venda_ = std::make_unique<Venda>(caixa);
        }
        if (tipo_ == TipoDeVenda::DePrevenda) {
            prevendas_.Clear();
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("000700");
            p->_codigoCliente = 5;
            prevendas_.Add(std::move(p));
            venda_->v.listaDePrevendas = &prevendas_;
        }
        g_ = std::make_unique<TGravacaoVenda>(caixa, registro_.get());
        // The screen's mark: written right before the COMMIT, kept while in doubt.
        g_->antesDaConfirmacao = [this](const TLancamentoReservado&) {
            marca_ = g_->marcaReservada();
            antesDoCommit();
        };
    }
    bool confirmar() override {
        if (vendida_) return true;
        // The login could not settle the mark: F2 looks it up again first.
        if (!g_) {
            reiniciar(*caixaDoLogin_);
            return vendida_;
        }
        const bool ok = g_->salvarNotaFiscal_Fase2(venda_->v);
        // The screen drops the mark of a store that did not commit.
        if (!ok && !g_->confirmacaoPendente()) marca_.reset();
        if (ok) {
            marca_.reset();
            vendida_ = true;
        }
        return ok;
    }
    void reiniciar(db::Conexao& caixa) override {
        // The login settles the mark before anything is restored.
        caixaDoLogin_ = &caixa;
        g_.reset();
        registro_ = std::make_unique<TRegistroDeEventos>(caixa);
        if (marca_) {
            TSituacaoLancamento s = TSituacaoLancamento::NaoGravado;
            try {
                s = confirmarVenda(caixa, *marca_);
            } catch (const std::exception&) {
                ui::erro(mensagemConfirmacaoImpossivel(marca_->numero), QStringLiteral("Atenção"));
                return;
            }
            if (s == TSituacaoLancamento::Gravado) {
                TGravacaoVenda::registrarVendaGravada(caixa, *registro_, *marca_);
                marca_.reset();
                vendida_ = true;
                return;
            }
            marca_.reset();
        }
        // Not stored: the sale comes back for F2.
        abrir(caixa);
    }
    qint64 gravadas(db::Conexao& admin) override {
        return numero(admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
    }
    qint64 passosDepoisDoCommit(db::Conexao& admin) override {
        return numero(admin, QStringLiteral("select count(*) from LogEventos where dsEvento like 'Pedido KE%'"));
    }
    QString tabelaDoMeio() const override { return QStringLiteral("Lancto"); }

private:
    TipoDeVenda tipo_;
    std::unique_ptr<TRegistroDeEventos> registro_;
    std::unique_ptr<VendaEmBranco> venda_;
    std::unique_ptr<TGravacaoVenda> g_;
    TLista<TPrevenda> prevendas_;
    std::optional<TMarcaVendaGravada> marca_;
    db::Conexao* caixaDoLogin_ = nullptr;
    bool vendida_ = false;
};

class FalhasDaVenda : public TabelaDeFalhas, public ::testing::WithParamInterface<TipoDeVenda> {};

TEST_P(FalhasDaVenda, CadaPontoDeFalhaGravaUmaVez) {
    VendaEmTeste venda(GetParam());
    for (PontoDeFalha ponto : todosOsPontos()) rodar(venda, ponto);
}

// Behind a connection pooler the look-up can never end the store's old
// session: a sale whose answer was lost is settled by claiming its key, and
// one found not stored so is stored again under a new key (the claimed one
// would read as stored and store nothing).
TEST_P(FalhasDaVenda, NoIntermediarioGravaUmaVez) {
    VendaEmTeste venda(GetParam());
    for (PontoDeFalha ponto : todosOsPontos()) rodar(venda, ponto, Caminho::Intermediario);
}

INSTANTIATE_TEST_SUITE_P(Vendas, FalhasDaVenda,
                         ::testing::Values(TipoDeVenda::ComFinanceiro, TipoDeVenda::SemFinanceiro,
                                           TipoDeVenda::DePrevenda),
                         [](const ::testing::TestParamInfo<TipoDeVenda>& info) {
                             switch (info.param) {
                             case TipoDeVenda::ComFinanceiro: return std::string("ComFinanceiro");
                             case TipoDeVenda::SemFinanceiro: return std::string("SemFinanceiro");
                             case TipoDeVenda::DePrevenda: return std::string("DePrevenda");
                             }
                             return std::string();
                         });

} // namespace

} // namespace arquivo_FalhasDaVendaTest
