// The issuer's state as another program may write it ('sp', 'Sp', with
// blanks): a sale inside the state stays inside it, on the NF-e and on the
// NFC-e.

#include "tests/sale/CenarioItem.h"

#include "core/Configuracoes.h"
#include "customers/Destinatario.h"
#include "fiscal/item/CfopItem.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <gtest/gtest.h>

namespace {

class EstadoDoEmitente : public TesteDeItem {
protected:
    // Writes the issuer's state as given; false when the engine refuses the
    // text (PostgreSQL takes at most two letters in the column).
    bool escreverEstado(const QString& escrito) {
        try {
            db::Query q(modulo().conexao());
            q.setSQL(QStringLiteral("UPDATE Configuracao SET dsUf = :uf WHERE cdConfiguracao = 1"));
            q.param(QStringLiteral("uf"), escrito);
            q.execSQL();
        } catch (const std::exception&) {
            return false;
        }
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("Select dsUf From Configuracao WHERE cdConfiguracao = 1"));
        q.open();
        return q.campo(QStringLiteral("dsUf")).asString() == escrito;
    }
    QString estadoLido() {
        TConfiguracoesPrincipal p;
        TTurno t;
        lerConfiguracao(modulo().conexao(), p, t);
        return p.vEstado;
    }
    QString cfop(const TLinhaProduto& p, const QString& cst) {
        c().produtoAtual = p;
        c().ctx->produto = &c().produtoAtual;
        QString saida;
        TCfopItem(*c().ctx).definirCfopItem(cst, saida);
        return saida;
    }
    DestinatarioMontado montar(bool nfc, const QString& vEstado) {
        ContextoDestinatario ctx;
        ctx.nfc = nfc;
        ctx.vEstado = vEstado;
        ctx.ufNFe = QStringLiteral("SP");   // the recipient form shows the customer's state
        return montarDestinatario(modulo().conexao(), ctx, 2, QStringLiteral("52998224725"), QStringLiteral("MARIA"),
                                  QStringLiteral("1"), QString());
    }
};

// The product of the retained-ST case: cost 50,00 with 10 % IPI, bought at
// 7 %, sold under CST 060 with a 30 % retention margin; at the issuer's 18 %
// the retained ICMS is 9,02.
TLinhaProduto produtoComStRetido() {
    TLinhaProduto p = produtoDeTeste(1);
    p.cstICMS = QStringLiteral("060");
    p.MVASTRET = 30;
    p.precoCompra = Currency::deDouble(50);
    p.nrIPI = 10;
    p.IcmsDeCompra = Currency::deDouble(7);
    return p;
}

TEST_P(EstadoDoEmitente, EscritoPorOutroProgramaNaNFeENaNFCe) {
    const char* escritos[] = {"SP", "sp", "Sp", "SP ", " sp", " Sp "};
    int provados = 0;
    for (const char* e : escritos) {
        const QString escrito = QString::fromLatin1(e);
        SCOPED_TRACE("dsUf = '" + std::string(e) + "'");
        if (!escreverEstado(escrito)) continue;   // the engine keeps two letters at most
        ++provados;
        const QString lido = estadoLido();
        EXPECT_EQ(lido, QStringLiteral("SP"));

        // NF-e to a company in SP: inside the state.
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
        ui::RoteiroAtivo roteiro;
        c().config.vEstado = lido;
        c().nfe();
        c().destinatario(QStringLiteral("SP"));
        TLinhaProduto p = produtoDeTeste(1);
        const QString cfopNFe = cfop(p, QStringLiteral("000"));
        EXPECT_EQ(cfopNFe, QStringLiteral("5102"));
        QString motivo;
        ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("100,00"), cfopNFe, &motivo))
            << motivo.toStdString();
        EXPECT_DOUBLE_EQ(c().ultimo()._pAliquota_ICMS, 18);
        EXPECT_EQ(c().ultimo()._vICMS, Currency::deDouble(18));
        EXPECT_EQ(c().ultimo()._vICMSUFDest, Currency());
        // The NF-e recipient the sale screen builds for the form's SP.
        const DestinatarioMontado nfe = montar(false, lido);
        ASSERT_TRUE(nfe.dest);
        EXPECT_EQ(nfe.dest->_UF, QStringLiteral("SP"));
        EXPECT_EQ(nfe.dest->_idDest, 1);

        // NFC-e: the recipient takes the issuer's state, and the retained ST
        // is figured at the issuer's internal rate.
        const DestinatarioMontado nfce = montar(true, lido);
        ASSERT_TRUE(nfce.dest);
        EXPECT_EQ(nfce.dest->_UF, QStringLiteral("SP"));
        EXPECT_EQ(nfce.dest->_idDest, 1);
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
        c().config.vEstado = lido;
        ASSERT_TRUE(c().construir(produtoComStRetido(), QStringLiteral("1"), QStringLiteral("80,00"),
                                  QStringLiteral("5405"), &motivo))
            << motivo.toStdString();
        EXPECT_EQ(c().ultimo()._vBC_STRet, Currency::deDouble(71.50));
        EXPECT_EQ(c().ultimo()._vICMS_STRet, Currency::deDouble(9.02));
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
    EXPECT_GE(provados, 3);   // the two-letter writings, on every engine
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(EstadoDoEmitente);
