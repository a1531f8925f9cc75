#!/usr/bin/env bash
# Checks that the computer's clock is read only where the table below says.
#
# The rule: what is stored or decides something shared (a row's date or hour,
# a due date, a shift's business date, a report's period, what counts as
# "today" for points or interest) comes from the server (db::lerDataDoServidor,
# db::lerHoraDoServidor, platform/db/Query.h) or from the open shift's
# business date (dataDoMovimento, core/TurnoAberto.h). The computer's clock
# may be days or hours apart from the server's and from the other tills'.
# It is read only for what stays on this computer: a file's name, a line of
# a local log, a timeout, a default shown in a field the operator then types,
# a stamp printed on paper at the moment it is printed.
#
# RELOGIO: every file that reads the computer's clock (QDate::currentDate,
# QDateTime::currentDateTime[Utc], QDateTime::currentMSecsSinceEpoch,
# QDateTime::currentSecsSinceEpoch, QTime::currentTime,
# std::chrono::system_clock), with how many reads it holds, their kind and
# why. The kinds:
#   local     the value stays on this computer (shown, a file's name, a log
#             line's stamp, a key's uniqueness part);
#   reserva   the computer's clock only when the server's or the shift's date
#             cannot be read (the rule's own fallback);
#   deixado   a stored or shared value stamped with the computer's clock where
#             the rule says server or business date: a known fault left to the
#             file's owner (the reason says what it stamps).
# A file with more reads than its line allows, or with reads and no line,
# fails with the sites (file:line); a line that allows more than its file
# holds fails too (lower it), so the table only shrinks. Comments and texts do
# not count. tests/ and bench/ are not checked.
#
# Prints one line per breach and exits 1 when there is one.
# Usage: scripts/verificar-relogio-do-computador.sh [source folder]

# File, the number of reads it may hold, kind, why.
: <<'RELOGIO'
core/DAOUsoPontos.h                         1  reserva  the points' moment (the business date at the server's hour) when neither the shift's or server's date nor the server's hour can be read
core/EscritaEmDuvida.cpp                    1  local    the name of an unreadable journal file set aside (.ilegivel-<moment>)
core/InstalacaoDemo.cpp                     3  local    the demo installation's sample rows, dated from the day it is installed on this computer (a purchase of yesterday, a due date in 29 days); no real movement
core/LogEventos.cpp                         1  reserva  the reopened connection's log row when neither the shift's date nor the server's hour can be read
customers/CdCliente.cpp                     3  reserva  the business date without a shift; the log row's hour when the server's cannot be read; the birth date field's initial text (local, typed over)
customers/CdCliente.h                       1  reserva  the business date's default when no context gives one
customers/FrmAberturaBaixaCrediario.cpp     1  reserva  the business date when the sale screen cannot give it
customers/FrmAberturaCadastroCliente.cpp    1  reserva  the business date when the sale screen cannot give it
customers/FrmReceberParcial.h               1  reserva  the day's default when no business date is given
customers/FrmTelasRecebimentoCaixa.cpp      1  reserva  the business date when the settlement's context has none
devices/FrmLeiturasECF.cpp                  2  local    the reading's period fields' initial days (typed over by the operator)
devices/ImpressaoComprovantes.cpp           1  local    the moment printed on a voucher as it prints
devices/PdvBALClass.cpp                     2  local    the scale's local trace lines
devices/PdvPosPrinter.cpp                   1  local    the printer's local trace lines
fiscal/CartaCorrecao.cpp                    1  reserva  the letter's event moment when the server's date and hour cannot be read
fiscal/ConsultaNFe.cpp                      1  reserva  the period's day when none is given (the caller passes the business date)
fiscal/EnvioCCe.cpp                         1  reserva  the event's moment when the form gives none
payment/CadCheque.cpp                       2  reserva  the server's date when it cannot be read; the deposit date field's initial day (typed over)
payment/TefBanese.cpp                       1  local    the card transaction's hour kept with the card in memory; the Banese module's messages carry no time and no row or receipt reads it
payment/TransacaoCartao.cpp                 1  local    the stamp of a line of the installation's Log.txt
platform/db/Esquema.cpp                     1  local    when a schema step was applied, a stamp for the person who reads the version table; nothing decides by it
platform/db/OperacaoUnica.cpp               4  local    the operation key's moment part (with 64 random bits: unique, not a date); dtOperacao and dtConcluida of OperacaoCaixa, read only as null or not null
platform/report/Relatorio.cpp               1  local    the moment printed on a report's header as it prints (the period comes from its fields)
platform/ui/CampoData.cpp                   1  local    the calendar's first shown month of an empty field
printing/ComprovantesA4.cpp                 1  local    the moment printed on an A4 voucher as it prints
printing/RelDuplicatas.cpp                  1  local    the moment printed on the report as it prints
sale/dialogs/FrmConsultaPrevenda.cpp        1  reserva  the look-up's day when the shift has none
sale/dialogs/FrmDadosClienteBaixa.cpp       1  local    the material use date field's initial day (typed over)
sale/dialogs/FrmVendaComanda.cpp            1  reserva  the merge's business date when the screen gives no server date
sale/imports/FinalizacaoComanda.cpp         1  reserva  the order progress\' stamp when the server\'s moment cannot be read
sale/nfe/FrmDeclaracaoImportacao.cpp        2  local    the import declaration's date fields' initial days (typed over)
sale/nfe/FrmDestinatario.cpp                3  reserva  the exit and entry date fields' initial days (typed over); the order list's end day when the server's cannot be read
sale/nfe/FrmListaPedidos.cpp                2  local    the order list's period fields' initial days (the caller sets the server's)
sale/screen/FrmPrincipalEspelho.cpp         2  local    the stamp of the sale's mirror files kept on this computer
RELOGIO

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem
from fontes_cpp import sem_comentarios_e_textos

checagem = Checagem(sys.argv)
falha, nome_script = checagem.falha, checagem.nome_script
tabela = checagem.tabela('RELOGIO', 1, extras=1, formato='file, count, kind, reason')
TIPOS = ('local', 'reserva', 'deixado')
for arquivo, (n, _, tipo, _) in tabela.items():
    if tipo not in TIPOS:
        falha(nome_script, n, '%s: kind %s is none of %s' % (arquivo, tipo, ', '.join(TIPOS)))

RELOGIO = re.compile(r'\bQDate\s*::\s*currentDate\b|\bQDateTime\s*::\s*current(?:DateTime(?:Utc)?|M?SecsSinceEpoch)\b'
                     r'|\bQTime\s*::\s*currentTime\b|\bsystem_clock\b')

achadas = {}
for rel, caminho in checagem.fontes():
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = sem_comentarios_e_textos(f.read())
    sitios = [codigo.count('\n', 0, m.start()) + 1 for m in RELOGIO.finditer(codigo)]
    if sitios:
        achadas[rel] = sitios

for arquivo, sitios in sorted(achadas.items()):
    if arquivo not in tabela:
        for l in sitios:
            falha(arquivo, l, "the computer's clock, not in the table of %s (take the server's date or hour, "
                  "or the shift's business date; or list the file with its kind and reason)" % nome_script)
        continue
    n, permitidas, _, _ = tabela[arquivo]
    if len(sitios) > permitidas:
        for l in sitios:
            falha(arquivo, l, "the computer's clock: %d in the file where the table allows %d" % (len(sitios), permitidas))
for arquivo, (n, permitidas, _, _) in sorted(tabela.items(), key=lambda e: e[1][0]):
    tem = len(achadas.get(arquivo, ()))
    if tem < permitidas:
        falha(nome_script, n, '%s holds %d reads of the clock where the table allows %d (lower it%s)' %
              (arquivo, tem, permitidas, ' or remove the line' if tem == 0 else ''))

deixados = sum(v[1] for v in tabela.values() if v[2] == 'deixado')
checagem.terminar("Relógio do computador fora da tabela: veja as linhas acima.",
                  'Relógio do computador: %d leituras em %d arquivos, todas na tabela (%d deixadas).'
                  % (sum(len(v) for v in achadas.values()), len(achadas), deixados))
PY
