"""Loopback stand-ins for the outside services the commands reach: the AI services and the
three browser profile managers. Each peer listens on its own fixed port, answers from a small
table, and keeps every request it received so that both builds' requests can be compared."""

import json
import re
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# Fixed ports inside the run's own network namespace; the variable moves the peer there.
PEERS = {
    "openai": (18201, "KESTRUNE_OPENAI_BASE"),
    "anthropic": (18202, "KESTRUNE_ANTHROPIC_BASE"),
    "gemini": (18203, "KESTRUNE_GEMINI_BASE"),
    "deepseek": (18204, "KESTRUNE_DEEPSEEK_BASE"),
    "perplexity": (18205, "KESTRUNE_PERPLEXITY_BASE"),
    "gpmlogin": (18206, "KESTRUNE_GPMLOGIN_BASE"),
    "genlogin": (18207, "KESTRUNE_GENLOGIN_BASE"),
    "omnilogin": (18208, "KESTRUNE_OMNILOGIN_BASE"),
}

# One listing that holds every field any marketplace's generator reads.
LISTING = {
    "title": "Sunny Cat Lover Gift",
    "description": "A cheerful cat under the sun. Ưu đãi đặc biệt.",
    "keywords": "cat, sun, gift",
    "bullet_1": "Cat lovers will smile",
    "bullet_2": "Great birthday present",
    "section": "Sunny cat design for every season",
    "brand": "Sunny Paws",
    "category": "Tops",
    "product_description_generator": "Soft and light",
    "main_tag": "cat",
    "supporting_tags": ["sun", "gift", "pet"],
    "tags": ["cat", "sun", "gift"],
}

# The labelled lines the spreadsheet maker reads from the chat service.
MERCH_LINES = (
    "Title: Sunny Cat Lover\n"
    "Bullet 1: \"Cat lovers\" will smile\n"
    "Bullet 2: Great birthday present\n"
    "Section 3: Sunny cat design for every season\n"
    "Brand: Sunny Paws"
)

PROFILE_IDS = ["g-1", "g-2"]


def listing_text(model):
    """The model's text: plain JSON, JSON inside prose and a fence, or no JSON at all."""
    if model == "fenced":
        return "Here you go:\n```json\n" + json.dumps(LISTING, ensure_ascii=False) + "\n```\nBye"
    if model == "prose":
        return "I cannot help with that."
    return json.dumps(LISTING, ensure_ascii=False)


def ai_answer(peer, path, body):
    try:
        request = json.loads(body or b"{}")
    except ValueError:
        request = {}
    model = request.get("model", "") if isinstance(request, dict) else ""
    if peer == "gemini":
        match = re.match(r"/v1beta/models/([^:/?]*)", path)
        model = match.group(1) if match else ""
    if model == "fail-500":
        return 500, {"error": {"message": "the service is busy"}}
    if model == "not-json":
        return 200, "<html>busy</html>"
    text = listing_text(model)
    if peer == "openai" and model == "gpt-3.5-turbo" and b"*My input is:" in (body or b""):
        text = MERCH_LINES
    if peer == "anthropic":
        return 200, {"content": [{"type": "text", "text": text}]}
    if peer == "gemini":
        return 200, {"candidates": [{"content": {"parts": [{"text": text}]}}]}
    return 200, {"choices": [{"message": {"role": "assistant", "content": text}}]}


def gpm_answer(method, path):
    if path.startswith("/api/v3/profiles/start/"):
        return 200, {
            "success": True,
            "message": "ok",
            "data": {
                "remote_debugging_address": "127.0.0.1:19222",
                "profile_id": path.rsplit("/", 1)[-1],
                "browser_location": "/opt/browser",
                "driver_path": "/opt/driver",
            },
        }
    if path.startswith("/api/v3/profiles/close/"):
        return 200, {"success": True, "message": "ok"}
    if path.startswith("/api/v3/profiles"):
        items = [
            {"id": pid, "name": "Hồ sơ " + pid, "browser_type": "chromium", "profile_path": "/p/" + pid}
            for pid in PROFILE_IDS
        ]
        return 200, {"success": True, "message": "ok", "data": items}
    return 404, {"success": False, "message": "not found"}


def genlogin_answer(method, path):
    envelope = {"success": True, "code": "OK", "message": "ok"}
    match = re.match(r"/backend/profiles/(\d+)(/(start|stop))?$", path)
    if match and match.group(3) == "start":
        return 200, {"success": True, "data": {"port": "19333", "driver_path": "/opt/gen-driver"}}
    if match and match.group(3) == "stop":
        return 200, dict(envelope, data=None)
    if match:
        item = {"id": int(match.group(1)), "profile_data": {"name": "Gen"}, "status": 0, "wsEndpoint": None}
        return 200, dict(envelope, data=item)
    if path.startswith("/backend/profiles"):
        items = [
            {"id": 7, "profile_data": {"name": "Gen bảy"}, "status": 1},
            {"id": 8, "profile_data": {"name": "Gen tám"}, "status": 0},
        ]
        return 200, dict(envelope, data={"items": items, "pagination": {"page": 1}})
    return 404, {"success": False, "message": "not found"}


def omnilogin_answer(method, path):
    if path.startswith("/open"):
        return 200, {"drive_location": "/opt/omni-driver", "remote_debug_address": "localhost:19444"}
    if path.startswith("/stop/"):
        return 200, {"ok": True}
    if path.startswith("/profiles"):
        return 200, {"docs": [{"id": 31, "name": "Omni 31"}, {"id": 32, "name": "Omni ✓"}]}
    return 404, {"message": "not found"}


def answer(peer, method, path, body):
    if path.startswith("/ping"):
        return 200, "pong"
    if peer == "gpmlogin":
        return gpm_answer(method, path)
    if peer == "genlogin":
        return genlogin_answer(method, path)
    if peer == "omnilogin":
        return omnilogin_answer(method, path)
    return ai_answer(peer, path, body)


class StandIns:
    """Every peer's server, started together; `take_requests` hands over and forgets the log."""

    def __init__(self):
        self._lock = threading.Lock()
        self._requests = []
        self._servers = []

    def start(self):
        for peer, (port, _) in PEERS.items():
            server = ThreadingHTTPServer(("127.0.0.1", port), self._handler(peer))
            server.daemon_threads = True
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self._servers.append(server)

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers = []

    def environment(self):
        return {variable: "http://127.0.0.1:%d" % port for port, variable in PEERS.values()}

    def take_requests(self):
        with self._lock:
            taken, self._requests = self._requests, []
        return taken

    def _handler(self, peer):
        standins = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _serve(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                path = self.path.split("?", 1)[0]
                headers = {k.lower(): v for k, v in self.headers.items()}
                with standins._lock:
                    standins._requests.append(
                        {
                            "peer": peer,
                            "method": self.command,
                            "target": self.path,
                            "headers": headers,
                            "body": body.decode("utf-8", "replace"),
                        }
                    )
                status, reply = answer(peer, self.command, path, body)
                data = reply.encode() if isinstance(reply, str) else json.dumps(reply, ensure_ascii=False).encode()
                kind = "text/plain" if isinstance(reply, str) else "application/json"
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            do_GET = do_POST = do_PUT = do_DELETE = _serve

        return Handler
