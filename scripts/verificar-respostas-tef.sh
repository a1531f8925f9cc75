#!/usr/bin/env bash
# Checks that the files of the card terminals' response folders (the TEF Dial
# client's IntPos.001 and IntPos.STS, the Banese module's resposta.txt and
# status.txt, the set-aside and numbered replies) leave only where the table
# below says. A reply nobody took is decided in one place,
# tef::separarResposta (set aside when it is an approval the client still
# holds pending, deleted otherwise); every other function that deletes, moves
# away or empties a file in a source file that works on a response folder is
# listed with how many such calls it holds and why. A function with more
# calls than its line allows, or with calls and no line, fails with the calls
# listed (file:line); a line that allows more than its function holds fails
# too (lower it), so the table only ever shrinks. Comments and texts do not
# count.
#
# A source file works on a response folder when its code or its texts name
# one (pastaResposta, pastaRespostaBanese, vPathResp, BC_RESP, IntPos,
# resposta.txt, status.txt). tests/ and bench/ are not checked.
#
# Prints one line per breach and exits 1 when there is one.
# Usage: scripts/verificar-respostas-tef.sh [source folder]

# File, function, the number of calls it may hold, why.
: <<'REMOCOES'
payment/TefArquivos.cpp  separarResposta           2  the one place a reply nobody took leaves: an approval the client holds pending is moved aside, any other is deleted
payment/TefArquivos.cpp  apagar                    1  the helper that deletes one named file of a folder (each caller is counted here)
payment/TefArquivos.cpp  retirarAprovacaoSeparada  1  a set-aside approval of a booked card, once its CNF (or NCN) was handed to the client, which settles it
payment/TefArquivos.cpp  aguardarStatus            1  the status file found is the acknowledgement looked for, taken once
payment/TefArquivos.cpp  enviarRequisicao          3  the request folder's IntPos.TMP written and moved to IntPos.001 (never a response)
payment/TefDial.cpp      limparPastasTEF           1  the first card of a tender clears the folders, passing the response folder's IntPos.001 to separarResposta and keeping the set-aside replies
payment/TefDial.cpp      desfazerRespostaNaoLida   3  a reply that changed nothing goes; an approval goes with its status only once the client took its NCN
payment/TefDial.cpp      aguardarResposta          1  the status of a foreign reply the wait passed to separarResposta
payment/TefDial.cpp      pagamentoAutorizado       2  the awaited reply, read, after a refusal or after its NCN was sent
payment/TefDial.cpp      lerRespostaCancelamento   2  the awaited cancellation reply, read (not confirmed when it cannot be accepted, so it does not take)
payment/TefDial.cpp      confirmarCancelamento     1  the cancellation's CNF the client never took, withdrawn from the request folder (the client undoes the cancellation; the card stays)
payment/AdmTef.cpp       executarAdmTef            5  the request left unread at the start; the status of a reply passed to separarResposta; the awaited reply, read
payment/AdmTef.cpp       retomarRecargaPendente    1  the top-up reply a stopped run left, once the client acknowledged the CNF (or NCN) the start sent for it
payment/TefBanese.cpp    requisitarTEFBanese       5  answers and statuses of earlier questions, never confirmed (the module undoes them); the question's status once seen; the question withdrawn
payment/TefBanese.cpp    pagamentoAutorizadoBanese 13 the awaited answer, read (refused, or not confirmed so the module undoes it), or confirmed and booked; the voucher copies written again; a confirmation the module never took: withdrawn, with the answer, its status and the voucher copies (the module undoes it)
payment/AdmTefBanese.cpp funcoesAdmTefBanese       3  the administrative question starts on empty files: anything left was never confirmed
payment/AdmTefBanese.cpp executar                 13  the awaited administrative answer and its status, read (refused, unreadable, or printed and confirmed); the voucher copy written again; the question withdrawn; a cancellation whose confirmation the module never took: the confirmation withdrawn, its answer and voucher copy removed (the module undoes it)
REMOCOES

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem, PASTAS

checagem = Checagem(sys.argv)
raiz, nome_script, falha = checagem.raiz, checagem.nome_script, checagem.falha

# --- The table: (file, function) -> (script line, allowed, reason).
tabela = checagem.tabela('REMOCOES', 2, formato='file, function, count, reason')

# --- The code without comments and texts (their line breaks kept).
from fontes_cpp import funcoes, sem_comentarios, sem_comentarios_e_textos

# A source file that works on a response folder (its code or its texts).
PASTA_RESPOSTA = re.compile(r'pastaResposta|vPathResp|BC_RESP|IntPos|resposta\.txt|status\.txt', re.I)
# Deleting, moving away or emptying a file.
REMOCAO = re.compile(r'\bQFile\s*::\s*(?:remove|rename|resize)\s*\(|\btef\s*::\s*apagar\s*\(|(?<![\w:.>])apagar\s*\('
                     r'|\bmoverSemSubstituir\s*\(|\.\s*(?:remove|rename|resize)\s*\(\s*\)|->\s*remove\s*\(\s*\)'
                     r'|\bremoveRecursively\s*\(|\bfilesystem\s*::\s*(?:remove|remove_all|rename|resize_file)\s*\('
                     r'|(?<![\w.>])(?:unlink|truncate|ftruncate)\s*\(|\bTruncate\b|\bQDir\s*\([^)]*\)\s*\.\s*remove\s*\(')

achadas = {}         # (file, function) -> [line]
for rel, caminho in checagem.fontes():
    with open(caminho, encoding='utf-8', errors='replace') as f:
        bruto = f.read()
    if not PASTA_RESPOSTA.search(sem_comentarios(bruto)):
        continue
    codigo = sem_comentarios_e_textos(bruto)
    trechos = funcoes(codigo)
    for m in REMOCAO.finditer(codigo):
        # the declaration and the definition of the helper are no call
        if re.search(r'\b(?:void|bool)\s+(?:tef\s*::\s*)?$', codigo[max(0, m.start() - 20):m.start()]):
            continue
        linha = codigo.count('\n', 0, m.start()) + 1
        funcao = next((t[2] for t in trechos if t[0] <= m.start() <= t[1]), '(fora de função)')
        achadas.setdefault((rel, funcao), []).append(linha)

for chave, linhas in sorted(achadas.items()):
    arquivo, funcao = chave
    if chave not in tabela:
        for l in linhas:
            falha(arquivo, l, 'a file deleted, moved away or emptied in %s, which is not in the table of %s (a '
                              'reply nobody took goes through tef::separarResposta; or list the function with '
                              'its reason)' % (funcao, nome_script))
        continue
    n, permitidas, _ = tabela[chave]
    if len(linhas) > permitidas:
        for l in linhas:
            falha(arquivo, l, 'a file deleted, moved away or emptied: %d in %s where the table allows %d (a '
                              'reply nobody took goes through tef::separarResposta)' % (len(linhas), funcao, permitidas))
for (arquivo, funcao), (n, permitidas, _) in sorted(tabela.items(), key=lambda e: e[1][0]):
    tem = len(achadas.get((arquivo, funcao), ()))
    if tem < permitidas:
        falha(nome_script, n, '%s %s holds %d calls where the table allows %d (lower it%s)' %
              (arquivo, funcao, tem, permitidas, ' or remove the line' if tem == 0 else ''))

total = sum(len(v) for v in achadas.values())
checagem.terminar('Arquivo das pastas de resposta do TEF apagado fora da tabela: veja as linhas acima.',
                  'Remoções nos arquivos das pastas de resposta do TEF: %d, em %d funções, todas na tabela.'
                  % (total, len(achadas)))
PY
