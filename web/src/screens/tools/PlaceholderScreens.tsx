// Screens whose jobs are not built yet: they show their controls and send what they always sent.
import { useEffect, useEffectEvent, useState } from "react";
import { useNavigate } from "react-router";
import { convertFileSrc } from "../../platform";
import { useFileReading } from "../../state/fileReading";
import { Screen } from "../../widgets/Screen";
import { HeadingWithHistory, chooseFolders } from "./toolParts";
import { toolService } from "./toolService";
import { toolsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { Icon } from "../../widgets/icons";
import { loggedAs } from "../../state/failures";

export function PrintervalScreen() {
  const [folders, setFolders] = useState<string[]>([]);
  const choose = () =>
    void chooseFolders().then((picked) => {
      if (picked !== null) setFolders(picked);
    });
  return (
    <Screen name="printerval">
      <section className="tool">
        <HeadingWithHistory heading={T.printervalHeading} />
        <div className="tool-folder-row">
          <input aria-label={T.inputFolder} readOnly value={folders.join(",")} />
          <Button onClick={choose}>{T.chooseFolders}</Button>
          <Button variant="primary" onClick={choose}>
            {T.printervalCreate}
          </Button>
        </div>
        <div data-output>
          {T.output} {folders.join(",")}
        </div>
      </section>
    </Screen>
  );
}

export const GeneratorsScreen = () => (
  <main className="screen" data-screen="generators">
    {T.generatorsText}
  </main>
);

const DESIGNS_PAGE = 200;

interface DesignRow {
  id: number;
  title: string;
  link: string | null;
}

/** The search text as the old search sent it: only its first single quote doubled. */
export function designSearchTerm(keyword: string): string {
  return keyword.replace("'", "''");
}

export function DesignsScreen() {
  const navigate = useNavigate();
  const [keyword, setKeyword] = useState("");
  const [tag, setTag] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [start, setStart] = useState(0);
  const [designs, setDesigns] = useState<DesignRow[]>([]);
  const reading = useFileReading(designs);

  const search = () => {
    toolService
      .queryProducts({ search_term: designSearchTerm(keyword) })
      .then(
        (answer) => setDesigns(Array.isArray(answer) ? (answer as DesignRow[]) : []),
        loggedAs("query_products"),
      );
  };

  useEffect(() => {
    toolService.getAllAiPrompts().catch(loggedAs("get_all_ai_prompts"));
  }, []);
  // The keyword is read as typed when the start moves, as "Tìm kiếm" reads it.
  const searchOnMove = useEffectEvent(search);
  useEffect(() => searchOnMove(), [start]);

  const none = designs.length === 0;
  return (
    <Screen name="designs">
      <section className="tool designs">
        <div className="tool-head">
          <h1 className="screen-heading">{T.designsHeading}</h1>
          <Button onClick={() => void navigate("/import")}>{T.syncOrImport}</Button>
        </div>
        <div className="tool-search">
          <div className="field">
            <label htmlFor="designs-name">{T.designNameLabel}</label>
            <input
              id="designs-name"
              placeholder={T.designNamePlaceholder}
              value={keyword}
              onChange={(e) => setKeyword(e.target.value)}
            />
          </div>
          <div className="field">
            <input
              aria-label={T.tagPlaceholder}
              placeholder={T.tagPlaceholder}
              value={tag}
              onChange={(e) => setTag(e.target.value)}
            />
          </div>
          <div className="field">
            <label htmlFor="designs-from">{T.dateFrom}</label>
            <input
              id="designs-from"
              type="date"
              value={from}
              onChange={(e) => setFrom(e.target.value)}
            />
          </div>
          <div className="field">
            <label htmlFor="designs-to">{T.dateTo}</label>
            <input id="designs-to" type="date" value={to} onChange={(e) => setTo(e.target.value)} />
          </div>
          <Button variant="primary" onClick={search}>
            {T.search}
          </Button>
        </div>
        <div className="tool-counter">
          <Button
            aria-label={T.previous}
            disabled={start === 0}
            onClick={() => setStart((s) => Math.max(0, s - DESIGNS_PAGE))}
          >
            {Icon.chevronLeft}
          </Button>
          <span data-counter>
            {`${T.shownPrefix}${start}${T.shownJoin}${start + DESIGNS_PAGE}${T.shownDesigns}${designs.length}${T.shownProducts}`}
          </span>
          <Button aria-label={T.next} onClick={() => setStart((s) => s + DESIGNS_PAGE)}>
            {Icon.chevronRight}
          </Button>
          <Button disabled={none}>{T.createMockup}</Button>
          <Button disabled={none}>{T.uploadProducts}</Button>
        </div>
        <div className="design-grid">
          {designs.map((d) => (
            <figure key={d.id} className="design-card">
              {d.link !== null && (
                <img src={convertFileSrc(d.link, reading, 96)} width={96} loading="lazy" alt="" />
              )}
              <figcaption>{d.title}</figcaption>
            </figure>
          ))}
        </div>
      </section>
    </Screen>
  );
}
