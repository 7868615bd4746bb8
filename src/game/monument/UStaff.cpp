/*
 * Runs the site's staff one frame at a time: each UpdateAndDraw plays the motion queue, and once
 * the queue is empty it queues the next step. The medics walk to a fallen worker, put down the
 * stretcher and carry him to the warehouse. The master repeats randomly chosen actions in place.
 */
#include "UStaff.h"

#include "UWorkZone.h"
#include "UWorker.h"

namespace qm {

TMedics::TMedics(TWorkZone& zone, TWorker& worker) : TCharacter(zone, "Medics"), FWorker(worker) {
    const IGXMLNode& node = Config.Node();
    // The medics stop at the offsets DeadWorkerX and DeadWorkerY from the worker's place.
    WalkTo("Come", 1, worker.X() + node.GetFloat("DeadWorkerX"), worker.Y() + node.GetFloat("DeadWorkerY"),
           true);
    State = Coming;
}

void TMedics::UpdateAndDraw() {
    if (QueueDone()) {
        if (State == Coming) {
            QueueMotion("Put", 1, LastX(), LastY(), 1.0);
            WalkTo("Carry", -1, Consts.WarehouseX, FWorker.Y(), true);
            // Recover is called as soon as the carry is queued, not when the carry ends.
            FWorker.Recover();
            State = Carrying;
        } else if (State == Carrying) {
            State = Done;
        }
    }
    PlayMotions();
}

TMaster::TMaster(TWorkZone& zone, double x, double y) : TCharacter(zone, "Master") {
    StopMotion();
    // A sum of 0 falls back to the configured place, and that includes a point such as (5, -5).
    if (x + y == 0.0) {
        x = Config.Node().GetInt("X");
        y = Config.Node().GetInt("Y");
    }
    PlaceAt(1, x, y);
}

void TMaster::UpdateAndDraw() {
    if (QueueDone()) {
        // The chosen action is one plus RandomBelow(ActionCount), so its number never falls below
        // 1.
        QueueMotion(Numbered("Action", 1 + RandomBelow(Config.Node().GetInt("ActionCount"))), 1, LastX(),
                    LastY(), 1.0);
    }
    PlayMotions();
}

} // namespace qm
