#include "sale/store/LiberacaoComanda.h"

#include "core/EscritaEmDuvida.h"
#include "platform/db/Conexao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/ComandaJuncao.h"

#include <QList>
#include <QVariant>

SituacaoLiberacao liberarPrevendaDaComanda(db::Conexao& conexao, int nrOrcamento, bool reabrirComanda) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select 0 from comanda {NOLOCK} where orcamentoprincipal = :orcamentoprincipal"));
    q.param(QStringLiteral("orcamentoprincipal"), nrOrcamento);
    q.open();
    const bool juntaComandas = !q.eof();
    q.close();

    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao);
    db::Operacao op = db::novaOperacao(QStringLiteral("LIBERA_COMANDA"), 0, QString::number(nrOrcamento));
    db::prepararOperacao(conexao);
    db::Transacao transacao(conexao);
    db::registrarOperacao(conexao, op);
    auto executar = [&conexao](const QString& sql, const QString& nome, const QVariant& valor) {
        db::Query c(conexao);
        c.setSQL(sql);
        c.param(nome, valor);
        return c.execSQL();
    };
    if (!juntaComandas) {
        const int livre =
            executar(QStringLiteral("update orcamento set dsimpresso = case when nrObjeto > 0 then 'A' else 'N' end "
                                    "where nrOrcamento = :nrOrcamento and ") +
                         condicaoPrevendaNaoImpressa(),
                     QStringLiteral("nrOrcamento"), nrOrcamento);
        // The comanda only while its pre-sale is still free (that row held
        // now): one another till merged or sold (its pre-sale printed) stays
        // as that till left it.
        if (reabrirComanda && livre > 0)
            executar(QStringLiteral("update comanda set orcamentoPrincipal = null, finalizada = 0 "
                                    "where nrOrcamento = :nrOrcamento"),
                     QStringLiteral("nrOrcamento"), nrOrcamento);
    } else {
        // Only while no till has stored it (the store's own condition, under
        // the row's lock): a stored joined pre-sale and its comandas stay.
        db::Query livre(conexao);
        if (!reterPrevendaLivre(livre, nrOrcamento)) return SituacaoLiberacao::Liberada;   // rolled back
        executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = :nrOrcamento"),
                 QStringLiteral("nrOrcamento"), nrOrcamento);
        executar(QStringLiteral("delete from memoOrcamento where nrOrcamento = :nrOrcamento"),
                 QStringLiteral("nrOrcamento"), nrOrcamento);
        executar(QStringLiteral("delete from orcamento where nrOrcamento = :nrOrcamento"),
                 QStringLiteral("nrOrcamento"), nrOrcamento);
        executar(QStringLiteral("delete from iteAcompanhamento where nrOrcamento = :nrOrcamento"),
                 QStringLiteral("nrOrcamento"), nrOrcamento);
        // The comandas' order progress as the merge found it, as an undo of
        // the merge gives it back.
        db::Query andamentos(conexao);
        devolverAndamentosDaJuncao(andamentos, nrOrcamento);
        executar(QStringLiteral("update comanda set finalizada = 0 where orcamentoPrincipal = :orcamentoPrincipal"),
                 QStringLiteral("orcamentoPrincipal"), nrOrcamento);
        db::Query comandas(conexao);
        comandas.setSQL(QStringLiteral(
            "select nrOrcamento from Comanda {NOLOCK} where orcamentoPrincipal = :orcamentoPrincipal"));
        comandas.param(QStringLiteral("orcamentoPrincipal"), nrOrcamento);
        comandas.open();
        QList<int> orcamentos;
        for (; !comandas.eof(); comandas.next()) orcamentos << comandas.campo(QStringLiteral("nrOrcamento")).asInteger();
        comandas.close();
        // The comandas' tables held at once in the tables' order, as the sale
        // and the merge take them, before each is looked at below: taken one
        // by one in the comandas' order, a sale of a merge crossed over the
        // same tables would wait for this one while holding what it waits for.
        {
            QList<int> mesas;
            db::Query mesa(conexao);
            mesa.setSQL(QStringLiteral("select O.cdMesa from Comanda C inner join Orcamento O on O.nrOrcamento = "
                                       "C.nrOrcamento where C.orcamentoPrincipal = :orcamentoPrincipal and "
                                       "O.cdMesa is not null"));
            mesa.param(QStringLiteral("orcamentoPrincipal"), nrOrcamento);
            mesa.open();
            for (; !mesa.eof(); mesa.next()) mesas << mesa.campo(0).asInteger();
            mesa.close();
            travarMesasEmOrdem(mesa, mesas);
        }
        for (int orcamento : orcamentos) {
            executar(QStringLiteral("update orcamento set dsImpresso = 'N' where nrOrcamento = :nrOrcamento"),
                     QStringLiteral("nrOrcamento"), orcamento);
            db::Query mesa(conexao);
            mesa.setSQL(QStringLiteral("select cdMesa from orcamento {NOLOCK} where nrOrcamento = :nrOrcamento"));
            mesa.param(QStringLiteral("nrOrcamento"), orcamento);
            mesa.open();
            if (mesa.eof() || mesa.campo(QStringLiteral("cdMesa")).isNull()) continue;
            const int cdMesa = mesa.campo(QStringLiteral("cdMesa")).asInteger();
            mesa.close();
            db::Query abertas(conexao);
            if (mesaComComandaAberta(abertas, cdMesa))
                executar(QStringLiteral("update mesa set emuso = 1 where cdMesa = :cdMesa"),
                         QStringLiteral("cdMesa"), cdMesa);
        }
        db::Query soltar(conexao);
        soltarComandasDaJuncao(conexao, soltar, nrOrcamento);
        executar(QStringLiteral("delete from andamentoPedido where nrOrcamento = :nrOrcamento"),
                 QStringLiteral("nrOrcamento"), nrOrcamento);
    }
    try {
        confirmarEscrita(transacao);
    } catch (const ErroCommitEmDuvida&) {
        switch (consultarEscrita(conexao, op, prazo)) {
        case db::SituacaoOperacao::Gravada: break;
        case db::SituacaoOperacao::NaoGravada: throw;
        case db::SituacaoOperacao::EmDuvida: return SituacaoLiberacao::EmDuvida;
        }
    }
    return SituacaoLiberacao::Liberada;
}
