#pragma once
#include "core/DOMCliente.h"
#include "platform/db/Query.h"
#include "core/DOMPremio.h"
#include "core/TurnoAberto.h"

#include <QDateTime>
#include <QString>
#include <QTime>

// Uses of loyalty points (table UsoPontos), on DModulo->Conexao.
class TDAOUsoPontos {
public:
    // Moment of the launch of the customer's latest use of points whose
    // launch is not cancelled: its business day (dtEmissao) at its stamp's
    // hour (dtDataHora; the stamp alone without a business day); invalid
    // when there is none.
    static QDateTime GetUltimaDataDeUsoDePontos(const TCliente& cliente);
    static QDateTime GetUltimaDataDeUsoDePontos(db::Conexao& conexao, const TCliente& cliente);
    // Stamp of the customer's latest points reset (a use of the prize
    // "ZERAR PONTUAÇÃO", its name compared ignoring case and trailing
    // blanks); invalid when there is none.
    static QDateTime GetUltimaDataZerouPontos(const TCliente& cliente);
    static QDateTime GetUltimaDataZerouPontos(db::Conexao& conexao, const TCliente& cliente);
    // Records the use of the prize by the customer in the launch (its number,
    // status and person, the recipient it was stored for), stamped
    // `agora` (momentoDoMovimento without one), on the caller's query, so inside the
    // caller's transaction. A failure (also a missing prize or customer) is
    // raised as Excecao "Erro ao registrar uso de pontos. Motivo: " + the
    // message.
    static void RegistraUsoPontosFidelidade(db::Query& qry, const TPremio* Premio, const TCliente* Cliente,
                                            const QString& dsLancamento, const QString& dsStatus,
                                            int cdPessoaLancamento,
                                            const QDateTime& agora = QDateTime());

    // "Now" for the points: `dia` (the open shift's business date,
    // dataDoMovimento, when invalid) at the server's hour. The computer's
    // clock only for what the server cannot give (no shift and no server
    // date; no server hour).
    static QDateTime momentoDoMovimento(db::Conexao& conexao, const QDate& dia = QDate()) {
        QDate data = dia.isValid() ? dia : dataDoMovimento(conexao);
        QTime hora = QTime::fromString(db::lerHoraDoServidor(conexao), QStringLiteral("HH:mm:ss"));
        if (!data.isValid() || !hora.isValid()) {
            const QDateTime relogio = QDateTime::currentDateTime();
            if (!data.isValid()) data = relogio.date();
            if (!hora.isValid()) hora = relogio.time();
        }
        return QDateTime(data, hora);
    }

    static QString sqlUltimoUso();
    static QString sqlUltimaZerada();
    static QString sqlRegistrarUso();
    // Holds the customer's Cliente row to the end of the caller's
    // transaction, so that two tills read and use one balance in turn (the
    // row the credit limit's check holds, in the order the record is saved:
    // Pessoa, then Cliente).
    static void bloquearPontosDoCliente(db::Query& qry, int cdPessoa);
};
