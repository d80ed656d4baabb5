import { startInterface } from "./frame/start";

const root = document.getElementById("root");
if (root === null) throw new Error("index.html has no #root element");
startInterface(root);
