-- Neovim's own client against tolvar-lsp, headless: the diagnostics of the
-- module in the buffer, a hover and a definition, written one per line to
-- $LSP_OUT as "diagnostic LINE: MESSAGE", "hover: TEXT" and
-- "definition LINE:COL", then "done". $LSP_SERVER is the server, $LSP_NAME
-- and $LSP_LINE/$LSP_COL (one-based) the name whose hover and definition are asked.
local out = assert(io.open(os.getenv('LSP_OUT'), 'w'))
local function say(s) out:write(s, '\n') out:flush() end
local function finish(status)
  out:close()
  vim.cmd(status == 0 and 'qall!' or 'cquit! ' .. status)
end

local ok, err = pcall(function()
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({ name = 'tolvar-lsp', cmd = { os.getenv('LSP_SERVER') },
                                    root_dir = vim.fn.getcwd() })
  assert(id, 'the client did not start')
  vim.lsp.buf_attach_client(buf, id)
  -- The diagnostics arrive after the open.
  local got = vim.wait(20000, function() return #vim.diagnostic.get(buf) > 0 end, 50)
  assert(got, 'no diagnostics within 20 s')
  local list = vim.diagnostic.get(buf)
  table.sort(list, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
  for _, d in ipairs(list) do say(('diagnostic %d: %s'):format(d.lnum + 1, d.message)) end

  local params = { textDocument = { uri = vim.uri_from_bufnr(buf) },
                   position = { line = tonumber(os.getenv('LSP_LINE')) - 1,
                                character = tonumber(os.getenv('LSP_COL')) - 1 } }
  local r = vim.lsp.buf_request_sync(buf, 'textDocument/hover', params, 20000)
  for _, a in pairs(r or {}) do
    if a.result then say('hover: ' .. a.result.contents.value:gsub('\n', ' | ')) end
  end
  r = vim.lsp.buf_request_sync(buf, 'textDocument/definition', params, 20000)
  for _, a in pairs(r or {}) do
    local loc = a.result and (a.result.range and a.result or a.result[1])
    if loc then say(('definition %d:%d'):format(loc.range.start.line + 1, loc.range.start.character + 1)) end
  end
  vim.lsp.stop_client(id)
  say('done')
end)
if not ok then say('error: ' .. tostring(err)) finish(1) else finish(0) end
