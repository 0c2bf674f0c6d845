// A stand-in for the model service: a loopback HTTP server that answers POST /v1/messages in the
// messages format from a script, whole or as an event stream, and records every request.
//
//   node model.mjs SCRIPT.json RECORD.jsonl
//
// SCRIPT holds a list of replies, taken in order: {"content": [...blocks], "stop_reason": "...",
// "usage": {...}}. Past the end every reply is one short text. Each request body is appended to
// RECORD as one line. The port is printed on standard output once the server listens.
import fs from "node:fs";
import http from "node:http";

const [scriptFile, recordFile] = process.argv.slice(2);
const replies = JSON.parse(fs.readFileSync(scriptFile, "utf8"));
let next = 0;

function reply() {
  const scripted = replies[next++] ?? {
    content: [{ type: "text", text: "No tengo más guion." }],
    stop_reason: "end_turn",
  };
  return {
    id: `msg_${next}`,
    type: "message",
    role: "assistant",
    model: "modelo-de-prueba",
    content: scripted.content,
    stop_reason: scripted.stop_reason ?? "end_turn",
    stop_sequence: null,
    usage: scripted.usage ?? { input_tokens: 100, output_tokens: 20 },
  };
}

function streamed(res, message) {
  const send = (type, data) => res.write(`event: ${type}\ndata: ${JSON.stringify({ type, ...data })}\n\n`);
  res.writeHead(200, { "content-type": "text/event-stream" });
  send("message_start", {
    message: { ...message, content: [], stop_reason: null, usage: { input_tokens: message.usage.input_tokens, output_tokens: 0 } },
  });
  message.content.forEach((block, index) => {
    if (block.type === "text") {
      send("content_block_start", { index, content_block: { type: "text", text: "" } });
      // In two pieces, as a real stream cuts text.
      const half = Math.ceil(block.text.length / 2);
      for (const piece of [block.text.slice(0, half), block.text.slice(half)]) {
        send("content_block_delta", { index, delta: { type: "text_delta", text: piece } });
      }
    } else {
      send("content_block_start", { index, content_block: { ...block, input: {} } });
      send("content_block_delta", {
        index,
        delta: { type: "input_json_delta", partial_json: JSON.stringify(block.input ?? {}) },
      });
    }
    send("content_block_stop", { index });
  });
  send("message_delta", {
    delta: { stop_reason: message.stop_reason, stop_sequence: null },
    usage: { output_tokens: message.usage.output_tokens },
  });
  send("message_stop", {});
  res.end();
}

const server = http.createServer((req, res) => {
  let body = "";
  req.on("data", (chunk) => (body += chunk));
  req.on("end", () => {
    if (req.method !== "POST" || new URL(req.url, "http://127.0.0.1").pathname !== "/v1/messages") {
      res.writeHead(404, { "content-type": "application/json" });
      res.end(JSON.stringify({ type: "error", error: { type: "not_found_error", message: req.url } }));
      return;
    }
    let request;
    try {
      request = JSON.parse(body);
    } catch {
      res.writeHead(400, { "content-type": "application/json" });
      res.end(JSON.stringify({ type: "error", error: { type: "invalid_request_error", message: "bad JSON" } }));
      return;
    }
    const authorized = Boolean(req.headers["authorization"] || req.headers["x-api-key"]);
    fs.appendFileSync(recordFile, JSON.stringify({ ...request, authorized }) + "\n");
    const message = reply();
    if (request.stream) {
      streamed(res, message);
    } else {
      res.writeHead(200, { "content-type": "application/json" });
      res.end(JSON.stringify(message));
    }
  });
});

server.listen(0, "127.0.0.1", () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.on("SIGTERM", () => server.close(() => process.exit(0)));
