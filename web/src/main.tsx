import { startInterface } from "./frame/start";

startInterface(document.getElementById("root")!);
